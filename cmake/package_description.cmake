# What the packages say of the program: the summary and the description of
# the Debian package. A file of its own, so that the package stage reads
# it as CMake does (cmake -P) and compares the package's text with it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "copy input.txt to output.txt and to standard output, line by line")
set(CPACK_PACKAGE_DESCRIPTION
    "linecopy reads input.txt in the current directory one line at a time and
writes each line, with a line terminator, to output.txt there and then to
standard output. It takes no options and reads no settings: arguments are
ignored, so that \"linecopy --help\" or \"linecopy --version\" copies input.txt
too and replaces output.txt. Any failure ends it with a two-line report on
standard error and exit status 1.")

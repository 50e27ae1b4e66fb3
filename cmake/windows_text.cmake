# Copies a text file with CR LF line ends, for the Windows package, whose
# readers expect them.
# Run as: cmake -DFROM=... -DTO=... -P windows_text.cmake
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")

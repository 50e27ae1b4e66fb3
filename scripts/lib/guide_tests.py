"""Runs each one-test command of the given guides, a `ctest ... -R <pattern>`
in a code block or a code span, with -N in the source tree, and fails when
one of them lists no test, naming the command and its line.

    python3 guide_tests.py <source tree> <guide.md>...

-N lists the tests without running them, but a test program's cases are
listed only once the program is built. A build tree that no one has
configured yet, as in a fresh clone, is configured and built here through
the presets of the test preset that the command names; one configured
already is assumed built, since scripts/test starts this check only after
the stages that build those trees, and building a tree that another stage
may be building could race with it.
"""
import json
import os
import re
import shlex
import subprocess
import sys

SEPARATORS = {"&&", "||", "|", ";", "&"}


def preset_of(command):
    """The test preset that a ctest command names, or None."""
    for index, word in enumerate(command):
        if word == "--preset" and index + 1 < len(command):
            return command[index + 1]
        if word.startswith("--preset="):
            return word.split("=", 1)[1]
    return None


def build_unconfigured_tree(root, test_preset):
    """Configures and builds the build tree of a test preset when it has no
    cache.

    It builds with the build preset named after the test preset where one
    exists (the Windows test programs have their own), else with the one
    named after its configure preset."""
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as text:
        presets = json.load(text)
    tests = {preset["name"]: preset for preset in presets.get("testPresets", [])}
    builds = {preset["name"] for preset in presets.get("buildPresets", [])}
    configure = tests.get(test_preset, {}).get("configurePreset")
    if configure is None:
        return
    listed = subprocess.run(["ctest", "--preset", test_preset, "-N"], cwd=root,
                            capture_output=True, text=True, check=False, timeout=300)
    tree = re.search(r"^Test project (.*)$", listed.stdout, re.MULTILINE)
    if tree and os.path.exists(os.path.join(tree.group(1), "CMakeCache.txt")):
        return
    build = test_preset if test_preset in builds else configure
    print(f"guide: configuring and building {configure} for `ctest --preset {test_preset}`")
    for step in (["cmake", "--preset", configure], ["cmake", "--build", "--preset", build]):
        # A build from nothing takes a few minutes; one that hangs fails.
        made = subprocess.run(step, cwd=root, capture_output=True, text=True, check=False,
                              timeout=1800)
        if made.returncode != 0:
            print(f"guide: {shlex.join(step)} failed:\n{made.stdout}{made.stderr}",
                  file=sys.stderr)
            return


def commands_in(line):
    """The ctest commands with -R in one line of shell, each a list of words."""
    lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    command = []
    for word in list(lexer) + [";"]:
        if word not in SEPARATORS:
            command.append(word)
            continue
        if command[:1] == ["ctest"] and "-R" in command:
            yield command
        command = []


def one_test_commands(guide):
    """(line number, command) for each ctest command with -R in a guide."""
    in_block = False
    with open(guide, encoding="utf-8") as text:
        for number, line in enumerate(text, start=1):
            if line.lstrip().startswith("```"):
                in_block = not in_block
                continue
            pieces = [line] if in_block and "ctest" in line else []
            pieces += [] if in_block else re.findall(r"`(ctest [^`]*)`", line)
            for piece in pieces:
                for command in commands_in(piece):
                    yield number, command


def main():
    root, guides = sys.argv[1], sys.argv[2:]
    failed = 0
    count = 0
    built = set()
    for guide in guides:
        name = os.path.relpath(guide, root)
        for number, command in one_test_commands(guide):
            count += 1
            preset = preset_of(command)
            if preset is not None and preset not in built:
                build_unconfigured_tree(root, preset)
                built.add(preset)
            shown = shlex.join(command)
            run = subprocess.run(command + ["-N"], cwd=root, capture_output=True, text=True,
                                 check=False, timeout=300)
            listed = re.search(r"^Total Tests: ([0-9]+)$", run.stdout, re.MULTILINE)
            tree = re.search(r"^Test project (.*)$", run.stdout, re.MULTILINE)
            if run.returncode != 0 or not listed:
                print(f"guide: {name}:{number}: `{shown}` failed:\n{run.stdout}{run.stderr}",
                      file=sys.stderr)
                failed += 1
            elif listed.group(1) == "0":
                where = tree.group(1) if tree else "its tree"
                if tree and not os.path.exists(os.path.join(where, "CTestTestfile.cmake")):
                    where += ", which is not configured"
                print(f"guide: {name}:{number}: `{shown}` finds no test in {where}",
                      file=sys.stderr)
                failed += 1
            else:
                print(f"guide: {name}:{number}: `{shown}` finds {listed.group(1)}")
    if count == 0:
        print("guide: no one-test command found in " + " ".join(guides), file=sys.stderr)
        return 1
    if failed:
        print(f"guide: {failed} of {count} one-test commands find no test; a tree whose test "
              "programs are not built lists none (scripts/test builds them first: stage_after)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

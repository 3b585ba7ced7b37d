#!/usr/bin/python3
"""Writes a manual page from its template and the program's own help.

    make_manpage.py TEMPLATE PROGRAM OUTPUT [--command NAME]... \
        [--set NAME=VALUE]...

TEMPLATE is roff text with placeholders, replaced by what PROGRAM prints:

    @SYNOPSIS@   the usage line of `PROGRAM --help` and of every
                 `PROGRAM NAME --help`, one synopsis line each
    @HELP@       `PROGRAM --help` without its usage line: the options and
                 their texts as tagged paragraphs, the other lines as text
    @COMMANDS@   for every --command NAME, in the order `PROGRAM --help`
                 lists them, a subsection NAME holding `PROGRAM NAME --help`
                 (its usage line first)
    @NAME@       any value given with --set NAME=VALUE (VERSION, DATE, ...)

The program runs with argv[0] set to its file name (so the window's help
names `oglavlenie`, not the build path) and QT_QPA_PLATFORM=offscreen (the
window's help needs no display). Help lines are read as UTF-8; every text
line is escaped for roff, so the page says exactly what the help says.
"""
import os
import re
import subprocess
import sys

# A label line "Word: rest" whose rest starts with the program name: the
# usage line, whatever the label's language.
USAGE = r"^\S[^:]*:\s+(?P<usage>{prog}\b.*)$"
# An option or argument line: indented term, two or more spaces, its text.
ENTRY = re.compile(r"^(?P<indent> +)(?P<term>\S(?:.*?\S)?)(?: {2,}(?P<text>\S.*))?$")


def escape(text):
    """Text as roff prints it literally."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def term_markup(term):
    """An option term: option names bold, their arguments italic."""
    out = []
    for token in re.split(r"(,\s*|\s+)", term):
        if not token or re.fullmatch(r",\s*|\s+", token):
            out.append(escape(token))
        elif token.startswith("-"):
            out.append("\\fB" + escape(token) + "\\fR")
        else:
            out.append("\\fI" + escape(token) + "\\fR")
    return "".join(out)


def run_help(program, args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    name = os.path.basename(program)
    result = subprocess.run([name] + args + ["--help"], executable=program, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        sys.exit("make_manpage: %s %s --help failed (%d): %s" %
                 (name, " ".join(args), result.returncode, result.stderr.decode("utf-8", "replace")))
    return result.stdout.decode("utf-8").replace("\r\n", "\n").split("\n")


def split_usage(lines, name):
    """The help's usage text (label dropped) and the other lines."""
    pattern = re.compile(USAGE.format(prog=re.escape(name)))
    usage, rest = [], []
    for line in lines:
        match = pattern.match(line)
        if match:
            usage.append(match.group("usage").strip())
        else:
            rest.append(line)
    return usage, rest


def synopsis_line(usage, commands):
    """A usage text as a synopsis line: the program, options and commands
    bold, the words standing for what the user gives italic."""
    words = usage.split()
    out = ["\\fB" + escape(words[0]) + "\\fR"]
    for word in words[1:]:
        match = re.fullmatch(r"(\[?)(.*?)((?:\.\.\.)?\]?(?:\.\.\.)?)", word)
        before, core, after = match.groups()
        font = "\\fB" if core.startswith("-") or core in commands else "\\fI"
        out.append(escape(before) + font + escape(core) + "\\fR" + escape(after))
    return " ".join(out)


def help_roff(lines):
    """Help lines as roff: entries as tagged paragraphs, labels bold."""
    out = []
    entry_indent = None  # indent of the current entry's term
    pending_text = False
    for line in lines:
        line = line.rstrip()
        if not line:
            entry_indent = None
            pending_text = False
            continue
        match = ENTRY.match(line)
        if match and entry_indent is not None and len(match.group("indent")) > entry_indent + 2 \
                and match.group("text") is None:
            # The text of the entry above, on a line of its own.
            out.append(escape(match.group("term")))
            continue
        if match:
            entry_indent = len(match.group("indent"))
            out.append(".TP")
            out.append(term_markup(match.group("term")))
            if match.group("text"):
                out.append(escape(match.group("text")))
            pending_text = False
            continue
        entry_indent = None
        if line.endswith(":"):
            out.append(".PP")
            out.append("\\fB" + escape(line) + "\\fR")
            pending_text = False
            continue
        if not pending_text:
            out.append(".PP")
            pending_text = True
        out.append(escape(line))
    return "\n".join(out)


def main(argv):
    args = argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    template, program, output = args[:3]
    commands, values = [], {}
    rest = args[3:]
    while rest:
        option = rest.pop(0)
        if not rest:
            sys.exit("make_manpage: %s lacks its value" % option)
        value = rest.pop(0)
        if option == "--command":
            commands.append(value)
        elif option == "--set":
            key, _, val = value.partition("=")
            values[key] = val
        else:
            sys.exit("make_manpage: unknown option " + option)

    name = os.path.basename(program)
    usage, main_help = split_usage(run_help(program, []), name)
    # The commands in the order the help lists them; any it does not, last.
    listed = "\n".join(main_help)
    def place(command):
        match = re.search(r"^\s+%s\b" % re.escape(command), listed, re.M)
        return match.start() if match else len(listed)
    commands.sort(key=place)
    synopsis = [synopsis_line(u, commands) for u in usage]
    sections = []
    for command in commands:
        command_usage, command_help = split_usage(run_help(program, [command]), name)
        synopsis += [synopsis_line(u, commands) for u in command_usage]
        body = help_roff(command_help)
        if command_usage:
            body = ".PP\n" + "\n".join(escape(u) for u in command_usage) + "\n" + body
        sections.append('.SS "%s"\n%s' % (command, body))

    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@SYNOPSIS@", "\n.br\n".join(synopsis))
    text = text.replace("@HELP@", help_roff(main_help))
    text = text.replace("@COMMANDS@", "\n".join(sections))
    for key, val in values.items():
        text = text.replace("@%s@" % key, val)
    left = re.findall(r"@[A-Z_]+@", text)
    if left:
        sys.exit("make_manpage: %s: no value for %s" % (template, ", ".join(sorted(set(left)))))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main(sys.argv)

"""The call of the python helpers, as the tools take theirs: --help and --version
anywhere before "--", an unknown option or empty operand refused with one line
and exit 2, "--" ending the options. A helper imports it with
sys.dont_write_bytecode set, so that no call writes into the tree."""

import os
import sys


def version():
    """The package's version, the project's one number in the top CMakeLists.txt."""
    try:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakeLists.txt")) as f:
            for line in f:
                words = line.replace("(", " ").replace(")", " ").split()
                if words[:1] == ["project"] and "VERSION" in words[:-1]:
                    return words[words.index("VERSION") + 1]
    except OSError:
        pass
    return "unknown"


def shown(name):
    """NAME as given, or quoted as a shell would take it when it would break the line."""
    if name.isprintable():
        return name
    out = ""
    for b in os.fsencode(name):
        c = chr(b)
        out += c if 0x20 <= b < 0x7F and c not in "\\'" else "\\x%02x" % b
    return "$'" + out + "'"


class Call:
    """TOOL SYNOPSIS, ABOUT (the help's paragraph), OPTIONS [(name, value name
    or None for a switch, help)], EXITS (the help's last paragraph), and the
    least and most operands (most None: any number)."""

    def __init__(self, tool, synopsis, about, options, exits, least=0, most=0):
        self.tool, self.synopsis, self.about, self.exits = tool, synopsis, about.strip(), exits
        self.options = list(options) + [
            ("--help", None, "print this help and exit"),
            ("--version", None, "print the version and exit"),
            ("--", None, "end the options: an operand after it may start with '-'"),
        ]
        self.least, self.most = least, most

    def help_text(self):
        forms = [n + "=" + v if v else n for n, v, _ in self.options]
        width = max(len(f) for f in forms)
        text = "usage: %s%s\n%s\n\nOptions:\n" % (self.tool, " " + self.synopsis if self.synopsis else "", self.about)
        for form, (_, _, about) in zip(forms, self.options):
            text += "  " + form.ljust(width + 2) + about.replace("\n", "\n" + " " * (width + 4)) + "\n"
        return text + "\n" + self.exits.strip() + "\n"

    def put_out(self, text):
        """TEXT on standard output; exit 0, or 1 with the cause when it cannot be written."""
        data = text.encode()
        try:
            while data:
                data = data[os.write(1, data):]
        except OSError as e:
            print("%s: standard output: %s" % (self.tool, e.strerror), file=sys.stderr)
            sys.exit(1)
        sys.exit(0)

    def wrong(self, cause):
        print("%s: %s; try '%s --help'" % (self.tool, cause, self.tool), file=sys.stderr)
        sys.exit(2)

    def read(self, argv):
        """The options (name -> value, True for a switch) and the operands of a right call."""
        ahead = argv[:argv.index("--")] if "--" in argv else argv
        if "--help" in ahead:
            self.put_out(self.help_text())
        if "--version" in ahead:
            self.put_out("%s %s\n" % (self.tool, version()))
        known = {n: v for n, v, _ in self.options[:-3]}
        options, operands, ended, i = {}, [], False, 0
        while i < len(argv):
            a = argv[i]
            i += 1
            if ended or len(a) < 2 or not a.startswith("-"):
                if not a:
                    self.wrong("an empty operand names nothing")
                operands.append(a)
                continue
            if a == "--":
                ended = True
                continue
            name, equals, value = a.partition("=") if a.startswith("--") else (a, "", "")
            if name not in known:
                self.wrong("unknown option " + shown(a))
            if known[name] is None:
                if equals:
                    self.wrong("option %s takes no value" % name)
                options[name] = True
                continue
            if not equals:
                if i >= len(argv):
                    self.wrong("option %s needs a value" % name)
                value, i = argv[i], i + 1
            if not value:
                self.wrong("option %s needs a value" % name)
            options[name] = value
        if len(operands) < self.least:
            self.wrong("no operand given" if not operands else "too few operands")
        if self.most is not None and len(operands) > self.most:
            self.wrong("too many operands: " + shown(operands[self.most]))
        return options, operands

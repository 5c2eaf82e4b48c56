#!/usr/bin/env python3
"""The README and the man pages against what the programs do.

    docs_check.py ROOT BUILD

- Every ```text block of ROOT/README.md that starts with "$ COMMAND" holds
  what COMMAND prints, run by bash from ROOT with BUILD's programs first on
  PATH, standard error merged into standard output (several "$ " lines in a
  block are several commands, each followed by what it prints).
- Every ```sh block of the README is valid bash (bash -n).
- Each drawing in examples/ is what the decoder draws of its answer, with
  the options the README gives where it quotes how it is drawn.
- The exit statuses of pack2opb-decode --help, of the README's outcomes
  table and of the man page say the same, status by status; so do
  pack2opb-campaign --help and its man page.

Exits with 1 and says what differs.
"""

import os
import re
import subprocess
import sys


def blocks(text, kind):
    """The bodies of the fenced blocks of a kind, as lists of lines."""
    found, body = [], None
    for line in text.split("\n"):
        if body is None and line.strip() == "```" + kind:
            body = []
        elif body is not None and line.strip() == "```":
            found.append(body)
            body = None
        elif body is not None:
            body.append(line)
    return found


def quoted_runs(readme):
    """(command, expected output) for each "$ " line of the text blocks."""
    runs = []
    for body in blocks(readme, "text"):
        if not body or not body[0].startswith("$ "):
            continue
        for line in body:
            if line.startswith("$ "):
                runs.append([line[2:], []])
            else:
                runs[-1][1].append(line)
    return [(command, "".join(l + "\n" for l in lines)) for command, lines in runs]


def words(text):
    """Text with troff's escapes and the white space made plain, for
    comparing sentences written in different forms."""
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-").replace("\\(aq", "'")
    text = text.replace("`", "")
    return " ".join(text.split()).rstrip(".").lower()


def help_statuses(decoder):
    text = subprocess.run([decoder, "--help"], capture_output=True, text=True).stdout
    statuses, current = {}, None
    for line in text.split("Exit status:\n", 1)[1].split("\n\n", 1)[0].split("\n"):
        m = re.match(r"  (\d+) +(.*)", line)
        if m:
            current = m.group(1)
            statuses[current] = m.group(2)
        elif line.strip() and current:
            statuses[current] += " " + line.strip()
    return {k: words(v) for k, v in statuses.items()}


def readme_statuses(readme):
    section = readme.split("## Outcomes for scripts", 1)[1].split("\n## ", 1)[0]
    statuses = {}
    for line in section.split("\n"):
        m = re.match(r"\| (\d) \|[^|]*\| (.*) \|$", line)
        if m:
            statuses[m.group(1)] = words(m.group(2))
    return statuses


def man_statuses(man):
    section = man.split(".SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0]
    statuses = {}
    for entry in section.split(".TP\n")[1:]:
        lines = entry.strip().split("\n")
        text = []
        for line in lines[1:]:
            if line.startswith("."):  # the next request ends the entry
                break
            text.append(line)
        statuses[lines[0].replace(".B ", "").strip()] = words(" ".join(text))
    return statuses


def main():
    root, build = sys.argv[1], sys.argv[2]
    faults = []
    with open(os.path.join(root, "README.md")) as f:
        readme = f.read()
    env = dict(os.environ, PATH=os.path.abspath(build) + os.pathsep + os.environ["PATH"])

    runs = quoted_runs(readme)
    if len(runs) < 2:
        faults.append(f"README.md quotes {len(runs)} runs; the quick start and the decoder's "
                      "example at least were expected")
    for command, expected in runs:
        done = subprocess.run(["bash", "-c", command], cwd=root, env=env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.stdout != expected:
            faults.append(f"README.md: `{command}` prints\n{done.stdout}instead of\n{expected}")

    for body in blocks(readme, "sh"):
        done = subprocess.run(["bash", "-n"], input="\n".join(body), text=True,
                              capture_output=True)
        if done.returncode != 0:
            faults.append(f"README.md: a sh block is not valid bash: {done.stderr}")

    decoder = os.path.join(build, "pack2opb-decode")
    for name in sorted(os.listdir(os.path.join(root, "examples"))):
        if not name.endswith(".svg"):
            continue
        # Named as the README names them: the drawing quotes the names; and
        # with the options the README gives where it says how it is drawn.
        stem = os.path.join("examples", name[:-4])
        said = re.search(r"pack2opb-decode --svg ((?:--\S+ \S+ )*)" + re.escape(stem) + r"\.txt",
                         " ".join(readme.split()))
        options = said.group(1).split() if said else []
        drawn = subprocess.run([os.path.abspath(decoder), "--svg", *options, stem + ".txt",
                                stem + ".answer"], cwd=root, capture_output=True).stdout
        with open(os.path.join(root, stem + ".svg"), "rb") as f:
            if f.read() != drawn:
                faults.append(f"examples/{name} is not what pack2opb-decode --svg draws "
                              f"of examples/{os.path.basename(stem)}.answer")

    with open(os.path.join(root, "man", "pack2opb-decode.1.in")) as f:
        man = f.read()
    tables = {"--help": help_statuses(decoder), "README.md": readme_statuses(readme),
              "pack2opb-decode(1)": man_statuses(man)}
    if sorted(tables["--help"]) != [str(k) for k in range(5)]:
        faults.append(f"--help lists the exit statuses {sorted(tables['--help'])}")
    for where, table in tables.items():
        for status, meaning in sorted(tables["--help"].items()):
            if table.get(status) != meaning:
                faults.append(f"{where} says of exit status {status}: {table.get(status)!r}, "
                              f"--help: {meaning!r}")

    # The campaign's, in its --help and its man page.
    with open(os.path.join(root, "man", "pack2opb-campaign.1.in")) as f:
        campaign_man = man_statuses(f.read())
    campaign_help = help_statuses(os.path.join(build, "pack2opb-campaign"))
    if sorted(campaign_help) != ["0", "1", "130", "2"]:
        faults.append(f"pack2opb-campaign --help lists the exit statuses {sorted(campaign_help)}")
    if campaign_man != campaign_help:
        faults.append(f"pack2opb-campaign(1) gives the exit statuses {campaign_man}, "
                      f"--help {campaign_help}")

    for fault in faults:
        print("docs_check: " + fault, file=sys.stderr)
    if not faults:
        print(f"docs_check: {len(runs)} quoted runs, the drawings in examples/ and the exit "
              "statuses agree with the programs")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()

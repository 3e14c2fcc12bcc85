#!/usr/bin/env python3
"""Copies the licence of every third-party part Qt's build compiled in, as Qt's own
qt_attribution.json files name them, into a folder of licences.

    attributions.py SOURCE BUILD OUT LIST

SOURCE is Qt's source tree and BUILD its Ninja build, whose own record (`ninja -t deps`) lists
every object with the files its compiler read, its source and each header. OUT receives one
folder per part (its Id): the licence files it names and ATTRIBUTION.txt, what it is and whose;
LIST the files of SOURCE that were read, one a line. Objects of Qt Test are left out: only the
tests link it. A part counts as compiled in when one of its files (its "Files", else its
"Path", else its whole folder) is among what the other objects read.
"""

import json
import os
import re
import shutil
import subprocess
import sys


def compiled_inputs(build, source):
    """The files under `source` that the build's objects read, Qt Test's aside."""
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True, text=True).stdout
    inputs = set()
    keep = False
    for line in deps.splitlines():
        if not line.startswith(" "):
            # "src/gui/CMakeFiles/Gui.dir/painting/qgrayraster.c.obj: #deps 12, deps mtime ..."
            keep = line.strip() != "" and "/CMakeFiles/Test.dir/" not in line
            continue
        # A path the compiler read, absolute or from the build folder.
        path = os.path.normpath(os.path.join(build, line.strip()))
        if keep and path.startswith(source + os.sep):
            inputs.add(path)
    return inputs


def entries(path):
    with open(path, encoding="utf-8") as f:
        # Some of Qt's files carry line breaks inside their strings.
        data = json.loads(f.read(), strict=False)
    return data if isinstance(data, list) else [data]


def names(value):
    return [name for name in re.split(r"[\s,]+", value or "") if name]


def parts_of(entry, folder):
    """The files or folders an attribution covers."""
    if entry.get("Files"):
        return [os.path.normpath(os.path.join(folder, name)) for name in names(entry["Files"])]
    if entry.get("Path"):
        return [os.path.normpath(os.path.join(folder, name)) for name in names(entry["Path"])]
    return [folder]


def terms_named_in(licence, target):
    """Copies the files of terms a licence text sends the reader to (FreeType's names
    `docs/FTL.TXT` and `docs/GPLv2.TXT`) beside it; returns their names."""
    with open(licence, encoding="utf-8", errors="replace") as f:
        text = f.read()
    copied = []
    for name in re.findall(r"`([\w./-]+)`", text):
        path = os.path.join(os.path.dirname(licence), name)
        if re.search(r"(FTL|GPL|LICEN[CS]E|COPYING)[^/]*$", name, re.IGNORECASE) and os.path.isfile(path):
            shutil.copy(path, target)
            copied.append(os.path.basename(name))
    return copied


def covered(parts, inputs):
    for part in parts:
        prefix = part + os.sep
        if part in inputs or any(path.startswith(prefix) for path in inputs):
            return True
    return False


def main():
    source, build = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    out, listing = sys.argv[3], sys.argv[4]
    inputs = compiled_inputs(build, source)
    if not inputs:
        sys.exit("the build in %s records no file of %s" % (build, source))
    with open(listing, "w", encoding="utf-8") as f:
        f.writelines(os.path.relpath(path, source) + "\n" for path in sorted(inputs))
    os.makedirs(out, exist_ok=True)
    found = []
    for folder, _, files in sorted(os.walk(os.path.join(source, "src"))):
        if "qt_attribution.json" not in files:
            continue
        for entry in entries(os.path.join(folder, "qt_attribution.json")):
            if not covered(parts_of(entry, folder), inputs):
                continue
            target = os.path.join(out, entry["Id"])
            os.makedirs(target, exist_ok=True)
            licence_files = names(entry.get("LicenseFile")) + list(entry.get("LicenseFiles", []))
            terms = []
            for name in licence_files:
                shutil.copy(os.path.join(folder, name), target)
                terms += terms_named_in(os.path.join(folder, name), target)
            licence_files += terms
            with open(os.path.join(target, "ATTRIBUTION.txt"), "w", encoding="utf-8") as f:
                for key in ("Name", "Description", "Homepage", "Version", "License", "Copyright", "QtUsage"):
                    if entry.get(key):
                        f.write("%s: %s\n" % (key, entry[key]))
                f.write("Files in Qt: %s\n" % ", ".join(os.path.relpath(p, source) for p in parts_of(entry, folder)))
                if licence_files:
                    f.write("Licence text: %s\n" % ", ".join(os.path.basename(n) for n in licence_files))
            found.append(entry["Id"])
    print(" ".join(found))


if __name__ == "__main__":
    main()

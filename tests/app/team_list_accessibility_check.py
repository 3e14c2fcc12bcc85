"""The real program as a screen reader meets it: over AT-SPI, the team list is a combo box named
"Select Team" (not its current item), labelled by the "Select Team:" caption, which labels it in
turn. Started under a session bus and an X server, as a desktop runs it.
Usage: team_list_accessibility_check.py PROGRAM   (under dbus-run-session and xvfb-run)
"""

import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT_SECONDS = 30


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:  # an application that left while being listed
            continue
    return None


def find(root, role):
    return pyatspi.findDescendant(root, lambda accessible: accessible is not None and accessible.getRole() == role)


def related(accessible, relation_type):
    targets = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return targets


def main():
    program = sys.argv[1]
    # Qt joins the accessibility bus when a screen reader asks; the variable asks on its behalf.
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    child = subprocess.Popen([program], env=environment)
    try:
        deadline = time.monotonic() + TIMEOUT_SECONDS
        team_list = None
        while team_list is None:
            if child.poll() is not None:
                fail("the program ended at once, with status %d" % child.returncode)
            if time.monotonic() > deadline:
                fail("no combo box of the program on the accessibility bus after %d s" % TIMEOUT_SECONDS)
            application = application_of(child.pid)
            if application is not None:
                team_list = find(application, pyatspi.ROLE_COMBO_BOX)
            if team_list is None:
                time.sleep(0.2)

        if team_list.name != "Select Team":
            fail("the team list is announced as %r, not 'Select Team'" % team_list.name)
        print("the team list is a combo box named 'Select Team'")

        labels = related(team_list, pyatspi.RELATION_LABELLED_BY)
        captions = [label for label in labels if label.getRole() == pyatspi.ROLE_LABEL]
        if [caption.name for caption in captions] != ["Select Team:"]:
            fail("the team list is labelled by %r, not by the 'Select Team:' caption"
                 % [(label.getRoleName(), label.name) for label in labels])
        if team_list not in related(captions[0], pyatspi.RELATION_LABEL_FOR):
            fail("the 'Select Team:' caption does not say it labels the team list")
        print("the 'Select Team:' caption labels it, and says so")
    finally:
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


if __name__ == "__main__":
    main()

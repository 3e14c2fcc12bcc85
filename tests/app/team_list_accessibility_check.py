"""The real program as a screen reader meets it: over AT-SPI, the team list is a combo box named
"Select Team" (not its current item), labelled by the "Select Team:" caption, which labels it in
turn; its current item is the one selected item of its list and its text, at start, with a ROM
open, and after a change by the keyboard alone and by the mouse, and each change is announced.
Started under an X server and a session bus, as a desktop runs it; keys and clicks go through
the accessibility bus's own device events, as an assistive tool's would.
Usage: team_list_accessibility_check.py PROGRAM ROM   (under xvfb-run and dbus-run-session)
"""

import contextlib
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT_SECONDS = 30
TAB, DOWN, ESCAPE, F4 = 0xFF09, 0xFF54, 0xFF1B, 0xFFC1  # X keysyms
# What a screen reader listens for; Qt's bridge sends a combo box's selection change only while
# someone listens for value changes.
EVENTS = ["object:selection-changed", "object:state-changed:selected", "object:text-changed:insert",
          "object:property-change:accessible-value"]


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


class Heard:
    """The events the program sent, as (type, role, name, detail1, any_data), while pumped."""

    def __init__(self):
        self.events = []
        for kind in EVENTS:
            pyatspi.Registry.registerEventListener(self.hear, kind)

    def hear(self, event):
        try:
            self.events.append((event.type, event.source.getRole(), event.source.name, event.detail1,
                                event.any_data if isinstance(event.any_data, (str, int)) else None))
        except Exception:  # a source that left meanwhile
            pass

    @staticmethod
    def pump(seconds):
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)


def until(condition, what, heard):
    deadline = time.monotonic() + 10
    while not condition():
        if time.monotonic() > deadline:
            fail("timed out waiting until " + what)
        heard.pump(0.05)


def key(keysym, heard):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    heard.pump(0.15)


def click(x, y, heard):
    pyatspi.Registry.generateMouseEvent(x, y, "abs")
    heard.pump(0.15)
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    heard.pump(0.15)


def extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def selected_items(team_list):
    items = team_list[0]
    return [items[i].name for i in range(items.childCount) if items[i].getState().contains(pyatspi.STATE_SELECTED)]


def expect_current(team_list, team, when):
    """The current item as a screen reader finds it: the list's one selected item, and the text."""
    items = team_list[0]
    if items.getRole() != pyatspi.ROLE_LIST:
        fail("%s: the team list's child is a %s, not its list of teams" % (when, items.getRoleName()))
    if selected_items(team_list) != [team]:
        fail("%s: the list's selected items are %r, not [%r]" % (when, selected_items(team_list), team))
    text = team_list.queryText().getText(0, -1)
    if text != team:
        fail("%s: the team list's text is %r, not %r" % (when, text, team))
    if team_list.name != "Select Team":
        fail("%s: the team list is announced as %r, not 'Select Team'" % (when, team_list.name))
    print("%s: %s is the selected item and the text" % (when, team))


def expect_announced(heard, team, when):
    """A change to `team` said as a screen reader hears it: the item's selection, the list's new
    text and its selection change."""
    def said(kind, role, name=None, detail=None, data=None):
        return any(event[0] == kind and event[1] == role and (name is None or event[2] == name)
                   and (detail is None or event[3] == detail) and (data is None or event[4] == data)
                   for event in heard.events)

    until(lambda: said("object:state-changed:selected", pyatspi.ROLE_LIST_ITEM, team, 1)
          and said("object:text-changed:insert", pyatspi.ROLE_COMBO_BOX, "Select Team", data=team)
          and said("object:selection-changed", pyatspi.ROLE_COMBO_BOX, "Select Team"),
          "%s: the change to %s is announced (heard: %r)" % (when, team, heard.events), heard)
    print("%s: the change to %s was announced" % (when, team))


@contextlib.contextmanager
def started(program, *arguments):
    # Qt joins the accessibility bus when a screen reader asks; the variable asks on its behalf.
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    child = subprocess.Popen([program, *arguments], env=environment)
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
        yield team_list
    finally:
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def main():
    program, rom = sys.argv[1], sys.argv[2]
    heard = Heard()

    with started(program) as team_list:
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
        expect_current(team_list, "Nekketsu", "at start")

    with started(program, rom) as team_list:
        expect_current(team_list, "Nekketsu", "with a ROM open")
        # A click on the window's face, beside the list, makes the window the active one, as a
        # window manager would; then the keyboard alone reaches the list and changes the team.
        box = extents(team_list)
        click(box.x - 8, box.y + box.height // 2, heard)
        for _ in range(40):
            if team_list.getState().contains(pyatspi.STATE_FOCUSED):
                break
            key(TAB, heard)
        else:
            fail("Tab never reached the team list")
        heard.events.clear()
        key(DOWN, heard)
        expect_announced(heard, "Hanazono", "after Tab, then Down")
        expect_current(team_list, "Hanazono", "after Tab, then Down")

        # The mouse: the list opened with a click, and a team clicked in it.
        heard.events.clear()
        click(box.x + box.width // 2, box.y + box.height // 2, heard)
        until(lambda: team_list.getState().contains(pyatspi.STATE_EXPANDED), "a click opens the list", heard)
        item = extents(team_list[0][3])
        click(item.x + item.width // 2, item.y + item.height // 2, heard)
        until(lambda: not team_list.getState().contains(pyatspi.STATE_EXPANDED), "the click closes the list", heard)
        expect_announced(heard, "Rengou", "after a click on Rengou")
        expect_current(team_list, "Rengou", "after a click on Rengou")

        # A team highlighted in the open list and left with Escape is not chosen, and the list's
        # selected item is the current one again.
        key(F4, heard)
        until(lambda: team_list.getState().contains(pyatspi.STATE_EXPANDED), "F4 opens the list", heard)
        key(DOWN, heard)
        until(lambda: selected_items(team_list) == ["Oklahoma"], "Down highlights Oklahoma in the open list", heard)
        key(ESCAPE, heard)
        until(lambda: not team_list.getState().contains(pyatspi.STATE_EXPANDED), "Escape closes the list", heard)
        until(lambda: selected_items(team_list) == ["Rengou"], "the current item is selected again", heard)
        expect_current(team_list, "Rengou", "after Escape")


if __name__ == "__main__":
    main()

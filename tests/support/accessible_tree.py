#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the main window as a screen reader does, over AT-SPI, and checks what it would say.
# Usage: accessible_tree.py french|english
import sys
import time

import pyatspi

EXPECTED = {
    "french": {
        "buttons": ["Ajouter", "Supprimer", "Monter", "Descendre", "Propriétés",
                    "Ouvrir les applications au démarrage", "Enregistrer les éléments"],
        "list": "Ouvrir avec la session",
        "menus": ["Fichier", "Édition", "Aide"],
        "on": ["Désactivé", "S'ouvre à la connexion"],
    },
    "english": {
        "buttons": ["Add", "Remove", "Move up", "Move down", "Properties",
                    "Open Startup Applications", "Save items"],
        "list": "Open at Login",
        "menus": ["File", "Edit", "Help"],
        "on": ["Switched off", "Opens at login"],
    },
}
# Roles a person acts on: each must say what it is.
NAMED_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_TREE,
               pyatspi.ROLE_TABLE, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TABLE_COLUMN_HEADER}


def application(name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def main():
    expected = EXPECTED[sys.argv[1]]
    app = application("Lunavel")
    if app is None:
        names = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
        print(f"Lunavel did not appear on the accessibility bus, only {names}")
        return 1
    everything = list(nodes(app))
    faults = []
    # What a screen reader presents: the buttons on screen, not those hidden until needed.
    buttons = [n.name for n in everything if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
               and n.getState().contains(pyatspi.STATE_SHOWING)]
    if buttons != expected["buttons"]:
        faults.append(f"buttons {buttons}, expected {expected['buttons']}")
    lists = [n.name for n in everything if n.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE)]
    if lists != [expected["list"]]:
        faults.append(f"lists {lists}, expected [{expected['list']!r}]")
    menus = [n.name for n in everything
             if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.parent.getRole() == pyatspi.ROLE_MENU_BAR]
    if menus != expected["menus"]:
        faults.append(f"menus {menus}, expected {expected['menus']}")
    for node in everything:
        if node.getRole() in NAMED_ROLES and not node.name:
            faults.append(f"a {node.getRoleName()} without a name")
    # The hide boxes: the second row's is ticked, and says so.
    cells = [n for n in everything if n.getRole() == pyatspi.ROLE_TABLE_CELL]
    hide = [cells[i].getState().contains(pyatspi.STATE_CHECKED) for i in range(2, len(cells), 3)]
    if hide != [False, True]:
        faults.append(f"hide boxes read as ticked {hide}, expected [False, True]")
    # The on boxes before the names: the first row is switched off, and says so.
    on = [(cells[i].name, cells[i].getState().contains(pyatspi.STATE_CHECKED), cells[i].description)
          for i in range(0, len(cells), 3)]
    expected_on = [("Clock", False, expected["on"][0]), ("Notes", True, expected["on"][1])]
    if on != expected_on:
        faults.append(f"on boxes read as {on}, expected {expected_on}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


sys.exit(main())

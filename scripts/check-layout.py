#!/usr/bin/env python3
"""Checks the include lines of the program's folders against their layering.

- The top folders form one order: a folder includes only itself and those listed before it.
- Inside engine/, core/ and app/ a sub-folder includes only those listed before it (folders in one
  tuple form a tier whose members may include each other). The engine's root (its object model)
  may include every sub-folder but view/, and every sub-folder may include the root.
- core/ outside core/gui/ (the library vm_core) includes no Qt Widgets or Print Support header,
  nothing of engine/view/, nothing of core/gui/ and nothing of platform/widgets/; platform/ outside
  platform/widgets/ (the library vm_platform) includes no Qt Widgets or Print Support header either.
- The upper folders (and exchange/dmf/) have an order of their sub-folders too (LAYERED). Files at
  such a folder's root lie below every sub-folder (its settings, what its sub-folders share) and
  include none of them, except the files named as its top (the installer, the commands that gather
  the sub-folders), which may include every sub-folder but startup/, and only startup/ includes them.
Prints each offending line as file:line: text, and exits 1 when there is one.
Usage: scripts/check-layout.py [source folder] (the folder of this script's parent by default)."""
import os
import re
import sys

TOP = ['engine', 'platform', 'core', 'app', 'documents', 'cadastre', 'construction', 'cadastre_tools',
       'exchange', 'templates', 'webmaps', 'snapshot']
SUB = {
    'engine': ['support', 'geometry', 'coords', 'condition', 'storage', 'view'],
    'core': ['base', 'coords', 'remote', 'settings', 'tables', 'layers', 'geometry', 'raster', 'templates', 'gui'],
    'app': ['commands', 'dialogs', 'open', 'surface3d', ('mainwindow', 'mapwindow', 'layerpanel', 'objects')],
}
# Folder: (sub-folders in order, tiers as tuples; stems of the root files at its top).
LAYERED = {
    'platform': ([('office', 'widgets')], set()),
    'documents': (['startup'], set()),
    'cadastre': (['startup'], set()),
    'construction': (['startup'], set()),
    'cadastre_tools': (['adjoiners', 'startup'], {'BatchEntry', 'CadastreToolsHooks', 'TFormCadAuto'}),
    'exchange': (['import', 'in4', 'index', 'xml', 'json', 'oldproject', 'dmf', 'startup'], {'InstallExchange'}),
    'exchange/dmf': (['model', 'file', 'library', 'catalogue', 'commands'], set()),
    'templates': (['host', 'names', 'format', 'password', 'expressions', 'reports', 'objects', 'dialogs', 'model',
                   'evaluators', 'builder', 'window', 'editor', 'startup'], {'InstallTemplates'}),
    'webmaps': (['ck63', ('wms', 'publicmap', 'sheets', 'grids', 'division'), 'startup'],
                {'InstallWebMaps', 'Ck63Commands', 'MapSnapshots', 'TFormCK63FrmRecalc', 'SnapshotLoaderRun'}),
    'snapshot': ([('ostrawn', 'vantrel')], set()),
}
ROOT_MODEL = {'engine': 'view'}  # the root may include every sub-folder listed before this one
ROOT_FILES = {'app': {'main.cpp'}}  # files at a folder's root that sit above all its sub-folders

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def widget_headers():
    """The header names of Qt Widgets and Print Support, read from the installed Qt."""
    names = set()
    for base in ('/usr/include/x86_64-linux-gnu/qt6', '/usr/include/aarch64-linux-gnu/qt6', '/usr/include/qt6'):
        for module in ('QtWidgets', 'QtPrintSupport'):
            folder = os.path.join(base, module)
            if os.path.isdir(folder):
                for name in os.listdir(folder):
                    names.add(name)
                    names.add(module + '/' + name)
                names.add(module)
    if not names:
        sys.exit('check-layout: the Qt Widgets headers were not found')
    return names


def tier(folder, sub):
    """The position of a sub-folder in its folder's order; None for files at the folder's root."""
    for i, entry in enumerate(SUB[folder]):
        if sub == entry or (isinstance(entry, tuple) and sub in entry):
            return i
    return -1  # a sub-folder the order does not know: reported


def layered_tier(order, sub):
    for i, entry in enumerate(order):
        if sub == entry or (isinstance(entry, tuple) and sub in entry):
            return i
    return -1


def check_layered(rel, target, where, problems):
    """The order of LAYERED between a file and an include of its own folder (or of exchange/dmf/)."""
    for folder, (order, top) in LAYERED.items():
        prefix = folder + '/'
        if not rel.startswith(prefix) or not target.startswith(prefix):
            continue
        mine, theirs = rel[len(prefix):].split('/'), target[len(prefix):].split('/')
        sub = mine[0] if len(mine) > 1 else None
        tsub = theirs[0] if len(theirs) > 1 else None
        if sub is not None and sub == tsub:
            continue
        stem = lambda name: name.rsplit('.', 1)[0]
        if sub is None:
            at_top = stem(mine[0]) in top
            if tsub is None:
                if not at_top and stem(theirs[0]) in top:
                    problems.append(where + '  (the root of %s/ includes its top only from its top)' % folder)
            elif not at_top:
                problems.append(where + '  (the root of %s/ lies below its sub-folders)' % folder)
            elif tsub == 'startup':
                problems.append(where + '  (nothing includes %s/startup/)' % folder)
            continue
        if layered_tier(order, sub) < 0:
            problems.append(where + '  (a sub-folder of %s/ that its order does not list)' % folder)
            continue
        if tsub is None:
            if stem(theirs[0]) in top and sub != 'startup':
                problems.append(where + '  (only %s/startup/ includes the top of %s/)' % (folder, folder))
            continue
        theirs_tier = layered_tier(order, tsub)
        if theirs_tier < 0:
            problems.append(where + '  (a sub-folder of %s/ that its order does not list)' % folder)
        elif theirs_tier > layered_tier(order, sub):
            problems.append(where + '  (%s/%s/ comes after %s/%s/)' % (folder, tsub, folder, sub))


def check_file(path, rel, widgets, problems):
    parts = rel.split('/')
    folder = parts[0]
    sub = parts[1] if len(parts) > 2 else None
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.readlines()
    for n, text in enumerate(lines, 1):
        m = INCLUDE.match(text)
        if not m:
            continue
        bracket, target = m.groups()
        where = '%s:%d: %s' % (rel, n, text.strip())
        if folder == 'core' and sub != 'gui' and bracket == '<' and target in widgets:
            problems.append(where + '  (vm_core includes no widget header)')
            continue
        if folder == 'platform' and sub != 'widgets' and bracket == '<' and target in widgets:
            problems.append(where + '  (vm_platform includes no widget header: platform/widgets is their place)')
            continue
        if bracket != '"':
            continue
        tparts = target.split('/')
        tfolder = tparts[0]
        if tfolder not in TOP:
            continue
        if TOP.index(tfolder) > TOP.index(folder):
            problems.append(where + '  (%s/ is above %s/)' % (tfolder, folder))
            continue
        if folder == 'core' and sub != 'gui' and (target.startswith('engine/view/') or target.startswith('core/gui/')
                                                  or target.startswith('platform/widgets/')):
            problems.append(where + '  (vm_core includes nothing of engine/view, core/gui or platform/widgets)')
            continue
        if tfolder == folder:
            check_layered(rel, target, where, problems)
        if tfolder != folder or folder not in SUB:
            continue
        tsub = tparts[1] if len(tparts) > 2 else None
        if sub == tsub:
            continue
        if sub is None and parts[-1] in ROOT_FILES.get(folder, ()):
            continue
        if sub is None:  # a file at the folder's root
            limit = ROOT_MODEL.get(folder)
            if limit is None:
                problems.append(where + '  (%s/ keeps no files at its root)' % folder)
            elif tsub is not None and tier(folder, tsub) >= tier(folder, limit):
                problems.append(where + '  (the root of %s/ does not include %s/)' % (folder, tsub))
            continue
        if tsub is None:
            if folder not in ROOT_MODEL:
                problems.append(where + '  (%s/ keeps no files at its root)' % folder)
            continue
        mine, theirs = tier(folder, sub), tier(folder, tsub)
        if mine < 0 or theirs < 0:
            problems.append(where + '  (a sub-folder of %s/ that its order does not list)' % folder)
        elif theirs > mine:
            problems.append(where + '  (%s/%s/ comes after %s/%s/)' % (folder, tsub, folder, sub))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    widgets = widget_headers()
    problems = []
    for folder in TOP:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
            for name in sorted(filenames):
                if name.endswith(('.h', '.cpp')):
                    path = os.path.join(dirpath, name)
                    check_file(path, os.path.relpath(path, root).replace(os.sep, '/'), widgets, problems)
    for p in problems:
        print(p)
    if problems:
        print('check-layout: %d include line(s) break the layering of the folders' % len(problems))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

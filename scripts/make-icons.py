#!/usr/bin/env python3
"""Draws the program's own command icons (resources/icons/veldmark-*.svg).

The cadastral and construction commands have no picture in any icon theme; these are drawn here
from a few shared parts so that they stay simple and alike: a plot (green), a quarter (orange,
dashed), a land use (light green with grass marks), a restriction zone (red hatching), known
points (dark), constructed points (red), construction lines (blue, dashed) and a small emblem in
the lower right corner for what a command does to its object (add, remove, information, show,
save, update, ...). The canvas is 24 x 24, the size of the tool bars' buttons.

Usage: scripts/make-icons.py            (writes every icon)
       scripts/make-icons.py --check    (fails when a written icon differs from what it draws)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'resources', 'icons')

INK = '#232629'
BLUE = '#2980b9'
LIGHT_BLUE = '#3daee9'
RED = '#da4453'
GREEN = '#27ae60'
PLOT_FILL = '#b5e3b0'
PLOT_LINE = '#2e7d32'
QUARTER_FILL = '#fde5b4'
QUARTER_LINE = '#c87f0a'
LAND_FILL = '#dcedc1'
GREY = '#7f8c8d'
PAPER = '#fcfcfc'

PLOT = [(3, 7), (13, 3), (20, 8), (18, 19), (5, 20)]


def pts(points):
    return ' '.join('%g,%g' % p for p in points)


def polygon(points, fill='none', stroke=INK, width=1.5, dash=None, extra=''):
    d = ' stroke-dasharray="%s"' % dash if dash else ''
    return ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"%s%s/>'
            % (pts(points), fill, stroke, width, d, extra))


def polyline(points, stroke=INK, width=1.5, dash=None):
    d = ' stroke-dasharray="%s"' % dash if dash else ''
    return ('<polyline points="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round" '
            'stroke-linecap="round"%s/>' % (pts(points), stroke, width, d))


def line(x1, y1, x2, y2, stroke=INK, width=1.5, dash=None):
    return polyline([(x1, y1), (x2, y2)], stroke, width, dash)


def dot(x, y, fill=INK, r=1.8):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x, y, r, fill)


def ring(x, y, r, stroke=INK, width=1.5, dash=None, fill='none'):
    d = ' stroke-dasharray="%s"' % dash if dash else ''
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"%s/>'
            % (x, y, r, fill, stroke, width, d))


def path(d, stroke=INK, width=1.5, fill='none', dash=None):
    da = ' stroke-dasharray="%s"' % dash if dash else ''
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" '
            'stroke-linecap="round"%s/>' % (d, fill, stroke, width, da))


def text(x, y, s, size=7, fill=INK, weight='bold', anchor='middle'):
    return ('<text x="%g" y="%g" font-family="DejaVu Sans, sans-serif" font-size="%g" font-weight="%s" '
            'fill="%s" text-anchor="%s">%s</text>' % (x, y, size, weight, fill, anchor, s))


def plot(points=PLOT):
    return polygon(points, PLOT_FILL, PLOT_LINE)


def quarter():
    return (polygon([(2, 3), (22, 3), (22, 21), (2, 21)], QUARTER_FILL, QUARTER_LINE, 1.5, '3,1.5') +
            polygon([(5, 6), (11, 6), (11, 12), (5, 12)], PLOT_FILL, PLOT_LINE, 1.2) +
            polygon([(13, 6), (19, 6), (19, 18), (13, 18)], PLOT_FILL, PLOT_LINE, 1.2) +
            polygon([(5, 14), (11, 14), (11, 18), (5, 18)], PLOT_FILL, PLOT_LINE, 1.2))


def grass(points):
    out = ''
    for x, y in points:
        out += path('M%g %g l1 -2.5 M%g %g l-1 -2 M%g %g v-2.8' % (x, y, x, y, x, y), PLOT_LINE, 1)
    return out


def land_use(points=PLOT):
    return polygon(points, LAND_FILL, PLOT_LINE, 1.5) + grass([(8, 15), (13, 11), (14, 17)])


def hatch(x0, y0, x1, y1, step=3, color=RED, width=1):
    """Diagonal hatching clipped to a rectangle."""
    out = ''
    k = x0 - (y1 - y0)
    while k < x1:
        ax, ay = k, y1
        bx, by = k + (y1 - y0), y0
        if ax < x0:
            ay -= x0 - ax
            ax = x0
        if bx > x1:
            by += bx - x1
            bx = x1
        if ay > y0 and by < y1:
            out += line(ax, ay, bx, by, color, width)
        k += step
    return out


def band(color=RED, axis=INK, dash=None, axis_width=1.8):
    """A restriction zone: a hatched strip along a line."""
    return ('<rect x="2" y="7" width="20" height="10" fill="#fbe3e6" stroke="%s" stroke-width="1" '
            'stroke-dasharray="2,1"/>' % RED + hatch(2, 7, 22, 17) + line(2, 12, 22, 12, color, axis_width, dash))


def page(x=4, y=2, w=14, h=19):
    fold = 4
    return path('M%g %g h%g l%g %g v%g h%g z' % (x, y, w - fold, fold, fold, h - fold, -w), INK, 1.2, PAPER)


def catalogue():
    out = ''
    for i, dy in enumerate((12, 8, 4)):
        fill = PLOT_FILL if i == 2 else '#e3f1e1'
        out += polygon([(2, dy + 4), (8, dy), (22, dy), (16, dy + 4)], fill, PLOT_LINE, 1.2)
    return out


def layers():
    out = ''
    for i, dy in enumerate((12, 8, 4)):
        fill = '#d6e9f5' if i < 2 else '#a8d4ef'
        out += polygon([(2, dy + 4), (8, dy), (22, dy), (16, dy + 4)], fill, BLUE, 1.2)
    return out


def sheet(x, y, w, h, label=None):
    out = '<rect x="%g" y="%g" width="%g" height="%g" fill="%s" stroke="%s" stroke-width="1.2"/>' % (
        x, y, w, h, PAPER, INK)
    for i in range(1, 3):
        out += line(x + w * i / 3, y, x + w * i / 3, y + 1.5, INK, 0.8)
        out += line(x, y + h * i / 3, x + 1.5, y + h * i / 3, INK, 0.8)
    if label:
        out += text(x + w / 2, y + h / 2 + 2, label, 5)
    return out


# Emblems: a small round badge in the lower right corner.
def emblem(kind):
    cx, cy, r = 18, 18, 5.5
    base = {'add': GREEN, 'remove': RED, 'clear': RED, 'info': BLUE, 'eye': INK, 'save': BLUE,
            'update': GREEN, 'into': BLUE, 'gear': GREY, 'brush': '#8e44ad', 'next': GREEN, 'out': BLUE,
            'in': GREEN, 'check': GREEN, 'swap': BLUE, 'grid': GREY}[kind]
    out = '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#ffffff" stroke-width="1"/>' % (cx, cy, r, base)
    w = '#ffffff'
    if kind == 'add':
        out += path('M18 15 v6 M15 18 h6', w, 1.6)
    elif kind == 'remove':
        out += path('M15 18 h6', w, 1.6)
    elif kind == 'clear':
        out += path('M15.8 15.8 l4.4 4.4 M20.2 15.8 l-4.4 4.4', w, 1.5)
    elif kind == 'info':
        out += dot(18, 15.4, w, 0.9) + path('M18 17.4 v3.6', w, 1.6)
    elif kind == 'eye':
        out += path('M14.5 18 q3.5 -4 7 0 q-3.5 4 -7 0 z', w, 1) + dot(18, 18, w, 1.1)
    elif kind in ('save', 'check'):
        out += path('M15.2 18.2 l2 2 l3.6 -4', w, 1.6)
    elif kind == 'update':
        out += path('M20.6 16.6 a3 3 0 1 0 0.4 2.6', w, 1.3) + path('M21 14.8 v2.3 h-2.3', w, 1.2)
    elif kind in ('into', 'in'):
        out += path('M15 18 h5 M18 15.8 l2.3 2.2 l-2.3 2.2', w, 1.4)
    elif kind == 'out':
        out += path('M21 18 h-5 M18 15.8 l-2.3 2.2 l2.3 2.2', w, 1.4)
    elif kind == 'next':
        out += path('M16 15.5 l3.5 2.5 l-3.5 2.5 z', w, 1, w)
    elif kind == 'gear':
        out += ring(18, 18, 1.6, w, 1.3)
        for a in range(0, 360, 60):
            x, y = 18 + 2.9 * math.cos(math.radians(a)), 18 + 2.9 * math.sin(math.radians(a))
            out += dot(x, y, w, 0.8)
    elif kind == 'brush':
        out += path('M15.5 20.5 l4.5 -5', w, 1.6) + dot(15.6, 20.4, w, 1)
    elif kind == 'swap':
        out += path('M15 16.5 h5.5 l-1.5 -1.2 M21 19.5 h-5.5 l1.5 1.2', w, 1.1)
    elif kind == 'grid':
        out += path('M15.5 16.5 h5 M15.5 19.5 h5 M16.5 15.5 v5 M19.5 15.5 v5', w, 0.9)
    return out


def numbers(points, labels, size=5):
    out = ''
    for (x, y), s in zip(points, labels):
        out += dot(x, y, RED, 1.4) + text(x + 2.6, y - 1.2, s, size, INK, 'bold', 'start')
    return out


ARROW_HEAD = 'M0 0'


def arrow(x1, y1, x2, y2, color=BLUE, width=1.4):
    a = math.atan2(y2 - y1, x2 - x1)
    h = 3
    p1 = (x2 - h * math.cos(a - 0.5), y2 - h * math.sin(a - 0.5))
    p2 = (x2 - h * math.cos(a + 0.5), y2 - h * math.sin(a + 0.5))
    return line(x1, y1, x2, y2, color, width) + polyline([p1, (x2, y2), p2], color, width)


def restriction_icon(color, dash=None, width=1.8):
    return band(color, color, dash, width)


ICONS = {}


def icon(name):
    def register(fn):
        ICONS[name] = fn
        return fn
    return register


# ---- Drawing tools ----
ICONS['veldmark-draw-symbol'] = lambda: (
    path('M12 2 l2.6 6.2 l6.6 0.5 l-5 4.3 l1.6 6.5 l-5.8 -3.6 l-5.8 3.6 l1.6 -6.5 l-5 -4.3 l6.6 -0.5 z',
         INK, 1.3, '#f6c343'))
ICONS['veldmark-draw-arc'] = lambda: path('M3 19 A10 10 0 0 1 21 12', INK, 1.8) + dot(3, 19) + dot(21, 12)
ICONS['veldmark-draw-chord'] = lambda: (path('M3 17 A9.5 9.5 0 0 1 21 17 Z', INK, 1.6, '#d6e9f5') +
                                        dot(3, 17) + dot(21, 17))
ICONS['veldmark-style-symbol'] = lambda: (
    path('M10 2 l2 4.8 l5.2 0.4 l-4 3.4 l1.3 5.1 l-4.5 -2.8 l-4.5 2.8 l1.3 -5.1 l-4 -3.4 l5.2 -0.4 z', INK, 1.2,
         '#f6c343') + emblem('brush'))

# ---- Constructions ----
ICONS['veldmark-point-undo'] = lambda: (dot(7, 15, RED, 2.4) + dot(17, 17, INK) +
                                        path('M18 8 h-8 a4 4 0 0 0 0 8', BLUE, 1.5) +
                                        path('M15 5 l3 3 l-3 3', BLUE, 1.5))
ICONS['veldmark-points-again'] = lambda: (dot(4, 18) + dot(10, 14) + dot(16, 18, RED, 2.2) +
                                          path('M5 8 h9 a4 4 0 0 1 0 8', BLUE, 1.5, dash=None) +
                                          path('M8 5 l-3 3 l3 3', BLUE, 1.5))
ICONS['veldmark-middle-point'] = lambda: (line(3, 18, 21, 6) + dot(3, 18) + dot(21, 6) + dot(12, 12, RED, 2.6) +
                                          line(7, 11, 9, 14, INK, 1) + line(15, 10, 17, 13, INK, 1))
ICONS['veldmark-notch-angle'] = lambda: (line(3, 20, 21, 20) + dot(3, 20) + dot(21, 20) +
                                         line(3, 20, 12, 5, BLUE, 1.4, '2,1.5') +
                                         line(21, 20, 12, 5, BLUE, 1.4, '2,1.5') +
                                         path('M8 20 A5 5 0 0 0 5.6 15.7', RED, 1.2) +
                                         path('M16 20 A5 5 0 0 1 18.4 15.7', RED, 1.2) + dot(12, 5, RED, 2.4))
ICONS['veldmark-notch-line'] = lambda: (line(4, 20, 20, 20) + dot(4, 20) + dot(20, 20) +
                                        path('M4 8 A12 12 0 0 1 16 20', BLUE, 1.3, dash='2,1.5') +
                                        path('M20 8 A12 12 0 0 0 8 20', BLUE, 1.3, dash='2,1.5') +
                                        dot(12, 11.1, RED, 2.4))
ICONS['veldmark-perpendicular'] = lambda: (line(2, 18, 22, 18) + line(12, 18, 12, 4, BLUE, 1.5, '2,1.5') +
                                           polyline([(12, 14), (16, 14), (16, 18)], RED, 1.2) + dot(12, 4, RED, 2.4) +
                                           dot(12, 18))
ICONS['veldmark-perpendicular-to-line'] = lambda: (line(2, 20, 22, 8) + line(8, 4, 13.5, 13.3, BLUE, 1.5, '2,1.5') +
                                                   dot(8, 4) + dot(13.5, 13.3, RED, 2.4) +
                                                   polyline([(12.2, 11.1), (14.4, 9.8), (15.7, 12)], RED, 1))
ICONS['veldmark-survey'] = lambda: (path('M6 12 l-3 9 M6 12 l0 9 M6 12 l3 9', INK, 1.3) +
                                    '<rect x="3.5" y="7" width="5" height="4" rx="1" fill="%s"/>' % INK +
                                    line(8.5, 9, 20, 5, BLUE, 1.4, '2,1.5') + dot(20, 5, RED, 2.4))
ICONS['veldmark-polar'] = lambda: (dot(5, 19) + line(5, 19, 5, 3, INK, 1.2) + text(5, 3.5, 'N', 4.5) +
                                   line(5, 19, 19, 8, BLUE, 1.5, '2,1.5') +
                                   path('M5 11 A8 8 0 0 1 11.3 14.1', RED, 1.2) + dot(19, 8, RED, 2.4))
ICONS['veldmark-extend-line'] = lambda: (line(3, 19, 11, 12) + dot(3, 19) + dot(11, 12) +
                                         line(11, 12, 20, 4.1, BLUE, 1.5, '2,1.5') + dot(20, 4.1, RED, 2.2))
ICONS['veldmark-extend-to-crossing'] = lambda: (line(3, 20, 8, 15) + line(21, 20, 16, 15) +
                                                line(8, 15, 12, 11, BLUE, 1.5, '2,1.5') +
                                                line(16, 15, 12, 11, BLUE, 1.5, '2,1.5') + dot(12, 11, RED, 2.4))
ICONS['veldmark-extend-to-object'] = lambda: (polygon([(14, 3), (22, 3), (22, 21), (14, 21)], '#d6e9f5', BLUE, 1.2) +
                                              line(2, 12, 8, 12) + line(8, 12, 14, 12, BLUE, 1.5, '2,1.5') +
                                              dot(2, 12) + dot(14, 12, RED, 2.4))
ICONS['veldmark-parallel'] = lambda: (line(3, 18, 21, 10) + line(3, 12, 21, 4, BLUE, 1.5, '2,1.5') +
                                      arrow(12, 14, 10.5, 10.5, RED, 1.2))
ICONS['veldmark-parallel-side'] = lambda: (polygon([(4, 20), (4, 9), (14, 9), (14, 20)], PLOT_FILL, PLOT_LINE) +
                                           line(20, 20, 20, 9, BLUE, 1.6, '2,1.5') +
                                           arrow(15, 14.5, 19, 14.5, RED, 1.2))
ICONS['veldmark-circle-node'] = lambda: ring(12, 12, 8, BLUE, 1.5, '2,1.5') + line(12, 12, 18.9, 8, RED, 1) + dot(12, 12)
ICONS['veldmark-coords-recalc'] = lambda: (text(10, 11, 'XY', 8) + path('M19 13 a7 7 0 0 1 -12.5 4', BLUE, 1.5) +
                                           path('M4.5 14.5 l2 2.6 l2.6 -1.7', BLUE, 1.4) + dot(18.5, 19, RED, 2))
ICONS['veldmark-zone-digit'] = lambda: (text(12, 15, '4|312', 7.5) + line(3, 16, 8.5, 9, RED, 1.6))
ICONS['veldmark-points-at-step'] = lambda: (line(2, 18, 22, 6) + ''.join(dot(2 + 5 * i, 18 - 3 * i, RED if 0 < i < 4 else INK)
                                                                         for i in range(5)))
ICONS['veldmark-middle-line'] = lambda: (line(2, 6, 22, 4) + line(2, 20, 22, 14) +
                                         line(2, 13, 22, 9, RED, 1.5, '2,1.5'))
ICONS['veldmark-cut-inside'] = lambda: (polygon([(2, 3), (22, 3), (22, 21), (2, 21)], PLOT_FILL, PLOT_LINE) +
                                        polygon([(6, 7), (11, 7), (11, 11), (6, 11)], '#ffffff', RED, 1.2, '2,1') +
                                        ring(15, 15, 3, RED, 1.2, '2,1', '#ffffff'))
ICONS['veldmark-side-lengths'] = lambda: (polygon([(3, 20), (3, 9), (21, 9), (21, 20)], PLOT_FILL, PLOT_LINE) +
                                          text(12, 7, '12.5', 6.5, RED))
ICONS['veldmark-area-label'] = lambda: plot() + text(11.5, 15, 'S', 9, RED)
ICONS['veldmark-node-marks'] = lambda: plot() + ''.join(dot(x, y, RED, 2.1) for x, y in PLOT)
ICONS['veldmark-node-numbers'] = lambda: (polygon([(3, 21), (3, 8), (16, 8), (16, 21)], PLOT_FILL, PLOT_LINE) +
                                          text(3, 6.5, '1', 6, RED) + text(17.5, 6.5, '2', 6, RED, 'bold', 'start') +
                                          text(17.5, 22, '3', 6, RED, 'bold', 'start') + dot(3, 8, RED) +
                                          dot(16, 8, RED) + dot(16, 21, RED) + dot(3, 21, RED))
ICONS['veldmark-border'] = lambda: (polygon(PLOT, PLOT_FILL, PLOT_LINE, 1) +
                                    polygon(PLOT, 'none', RED, 2.2, '3,1.5'))
ICONS['veldmark-first-point'] = lambda: plot() + dot(3, 7, RED, 2.8) + text(7, 5.5, '1', 6.5, RED, 'bold', 'start')

# ---- Division of plots, analysis ----
ICONS['veldmark-divide-parallel'] = lambda: (polygon([(3, 20), (3, 4), (21, 4), (21, 20)], PLOT_FILL, PLOT_LINE) +
                                             line(3, 20, 21, 20, INK, 2.2) + line(3, 12, 21, 12, RED, 1.6, '2.5,1.5') +
                                             text(12, 18, 'S', 5.5, RED))
ICONS['veldmark-divide-point'] = lambda: (polygon([(3, 20), (3, 4), (21, 4), (21, 20)], PLOT_FILL, PLOT_LINE) +
                                          line(7, 20, 17, 4, RED, 1.6, '2.5,1.5') + dot(7, 20, INK, 2.2))
ICONS['veldmark-split-by-line'] = lambda: (polygon([(3, 5), (21, 5), (21, 19), (3, 19)], PLOT_FILL, PLOT_LINE) +
                                           polyline([(1, 14), (9, 10), (14, 15), (23, 9)], RED, 1.8))
ICONS['veldmark-replace-geometry'] = lambda: (polygon([(2, 3), (12, 3), (12, 12), (2, 12)], '#d6e9f5', BLUE, 1.2) +
                                              polygon([(9, 9), (18, 6), (21, 14), (12, 17)], PLOT_FILL, PLOT_LINE, 1.2) +
                                              emblem('swap'))
ICONS['veldmark-check-polygons'] = lambda: (polygon([(3, 4), (20, 18), (20, 4), (3, 18)], PLOT_FILL, PLOT_LINE, 1.3) +
                                            ring(11.5, 11, 3, RED, 1.5))
ICONS['veldmark-buffer'] = lambda: (path('M5 18 L11 8 L19 14', '#a8d4ef', 7) + polyline([(5, 18), (11, 8), (19, 14)], INK, 1.6))
ICONS['veldmark-to-region'] = lambda: (polyline([(2, 10), (6, 3), (10, 9)], INK, 1.6) + arrow(9, 14, 13, 14, BLUE, 1.2) +
                                       polygon([(14, 21), (16, 9), (22, 13), (21, 21)], PLOT_FILL, PLOT_LINE, 1.3))
ICONS['veldmark-to-polyline'] = lambda: (polygon([(2, 10), (4, 3), (10, 5), (9, 10)], PLOT_FILL, PLOT_LINE, 1.3) +
                                         arrow(9, 14, 13, 14, BLUE, 1.2) + polyline([(14, 21), (16, 13), (22, 16)], INK, 1.6))
ICONS['veldmark-find-overlap'] = lambda: (polygon([(2, 4), (14, 4), (14, 16), (2, 16)], '#d6e9f5', BLUE, 1.2) +
                                          polygon([(9, 9), (21, 9), (21, 21), (9, 21)], PLOT_FILL, PLOT_LINE, 1.2) +
                                          '<rect x="9" y="9" width="5" height="7" fill="%s" opacity="0.8"/>' % RED)
ICONS['veldmark-duplicates'] = lambda: (polygon([(2, 3), (13, 3), (13, 14), (2, 14)], PLOT_FILL, PLOT_LINE, 1.2) +
                                        polygon([(6, 7), (17, 7), (17, 18), (6, 18)], 'none', RED, 1.4, '2,1.2') +
                                        text(19.5, 23, '=', 9, RED))
ICONS['veldmark-points-from-xy'] = lambda: (text(7, 9, 'XY', 7.5) + arrow(8, 12, 12, 16, BLUE, 1.2) +
                                            dot(15, 19, RED) + dot(19, 14, RED) + dot(21, 21, RED))

# ---- Cadastral objects ----
ICONS['veldmark-plot'] = lambda: plot()
ICONS['veldmark-quarter'] = lambda: quarter()
ICONS['veldmark-land-use'] = lambda: land_use()
ICONS['veldmark-restriction'] = lambda: band()
ICONS['veldmark-plot-base'] = lambda: (polygon([(2, 4), (10, 2), (14, 7), (12, 14), (3, 13)], PLOT_FILL, PLOT_LINE, 1.2) +
                                       catalogue_small())
ICONS['veldmark-plot-delete'] = lambda: plot() + emblem('clear')
ICONS['veldmark-plot-info'] = lambda: plot() + emblem('info')
ICONS['veldmark-plot-save'] = lambda: plot() + emblem('save')
ICONS['veldmark-plot-style'] = lambda: plot() + emblem('brush')
ICONS['veldmark-plot-update'] = lambda: plot() + emblem('update')
ICONS['veldmark-plot-to-catalogue'] = lambda: (polygon([(2, 5), (8, 2), (12, 6), (10, 12), (3, 11)], PLOT_FILL, PLOT_LINE, 1.2) +
                                               arrow(9, 12, 14, 16, BLUE, 1.3) + catalogue_small(12, 14))
ICONS['veldmark-catalogue-new'] = lambda: catalogue() + emblem('add')
ICONS['veldmark-catalogue-info'] = lambda: catalogue() + emblem('info')
ICONS['veldmark-catalogue-visible'] = lambda: catalogue() + emblem('eye')
ICONS['veldmark-cadastre-settings'] = lambda: plot() + emblem('gear')
ICONS['veldmark-layer-add'] = lambda: layers() + emblem('add')
ICONS['veldmark-land-use-balance'] = lambda: (polygon(PLOT, LAND_FILL, PLOT_LINE) +
                                              polygon([(13, 3), (20, 8), (18, 19), (11, 19.6)], '#f6d68a', QUARTER_LINE, 1) +
                                              text(8, 15, '%', 7, INK))
ICONS['veldmark-land-use-residual'] = lambda: (polygon(PLOT, '#ffffff', PLOT_LINE) +
                                               polygon([(3, 7), (13, 3), (14, 12), (4.2, 14)], LAND_FILL, PLOT_LINE, 1) +
                                               path('M7 19 l9 -6 M10 19.5 l7.5 -5 M5.5 17 l9 -5.5', RED, 1))
ICONS['veldmark-land-use-residual-working'] = lambda: (ICONS['veldmark-land-use-residual']() + emblem('next'))
ICONS['veldmark-print-plot-add'] = lambda: page() + polygon([(6, 7), (11, 5), (14, 9), (13, 15), (7, 15)], PLOT_FILL, PLOT_LINE, 1.1) + emblem('add')
ICONS['veldmark-print-plot-clear'] = lambda: page() + polygon([(6, 7), (11, 5), (14, 9), (13, 15), (7, 15)], PLOT_FILL, PLOT_LINE, 1.1) + emblem('clear')
ICONS['veldmark-print-plot-save'] = lambda: page() + polygon([(6, 7), (11, 5), (14, 9), (13, 15), (7, 15)], PLOT_FILL, PLOT_LINE, 1.1) + emblem('into')
ICONS['veldmark-numbering'] = lambda: (polygon([(3, 20), (3, 7), (17, 7), (17, 20)], PLOT_FILL, PLOT_LINE) +
                                       numbers([(3, 7), (17, 7), (17, 20), (3, 20)], ['1', '2', '3', '4']))
ICONS['veldmark-numbering-continue'] = lambda: ICONS['veldmark-numbering']() + emblem('next')
ICONS['veldmark-numbering-visible'] = lambda: ICONS['veldmark-numbering']() + emblem('eye')
ICONS['veldmark-numbering-info'] = lambda: ICONS['veldmark-numbering']() + emblem('info')
ICONS['veldmark-boundary-marks'] = lambda: (plot() + ''.join(
    '<rect x="%g" y="%g" width="4" height="4" fill="#ffffff" stroke="%s" stroke-width="1.1"/>' % (x - 2, y - 2, RED) +
    line(x - 2, y - 2, x + 2, y + 2, RED, 0.9) + line(x - 2, y + 2, x + 2, y - 2, RED, 0.9) for x, y in PLOT[:4]))
ICONS['veldmark-adjoining'] = lambda: (polygon([(2, 4), (12, 4), (12, 20), (2, 20)], PLOT_FILL, PLOT_LINE) +
                                       polygon([(12, 4), (22, 6), (21, 20), (12, 20)], QUARTER_FILL, QUARTER_LINE) +
                                       line(12, 4, 12, 20, RED, 2.2) + text(17, 15, 'А', 7, QUARTER_LINE))
ICONS['veldmark-adjoining-visible'] = lambda: ICONS['veldmark-adjoining']() + emblem('eye')
ICONS['veldmark-adjoining-info'] = lambda: ICONS['veldmark-adjoining']() + emblem('info')
ICONS['veldmark-in4-import'] = lambda: page() + text(11, 14, 'IN4', 5.5, BLUE) + emblem('in')
ICONS['veldmark-in4-export'] = lambda: page() + text(11, 14, 'IN4', 5.5, BLUE) + emblem('out')

# ---- Restriction zones: a hatched strip along the network's line, coloured by its kind ----
ICONS['veldmark-restriction-power-low'] = lambda: restriction_icon('#f39c1f')
ICONS['veldmark-restriction-power-high'] = lambda: restriction_icon('#c0392b', None, 2.8)
ICONS['veldmark-restriction-sewer'] = lambda: restriction_icon('#8b5a2b')
ICONS['veldmark-restriction-telephone'] = lambda: restriction_icon('#2980b9', '2,1.5')
ICONS['veldmark-restriction-heating'] = lambda: restriction_icon('#e74c3c', '4,1.5')
ICONS['veldmark-restriction-water'] = lambda: restriction_icon('#1d99f3')
ICONS['veldmark-restriction-gas'] = lambda: restriction_icon('#f1c40f', None, 2.4)
ICONS['veldmark-restriction-water-protection'] = lambda: (
    band('#1d99f3', '#1d99f3', None, 0.1) + path('M2 12 q2.5 -3 5 0 t5 0 t5 0 t5 0', '#1d99f3', 1.8))
ICONS['veldmark-restriction-heritage'] = lambda: restriction_icon('#8e44ad', '1,1.5')
ICONS['veldmark-restriction-other'] = lambda: restriction_icon(GREY)
ICONS['veldmark-restriction-overlay'] = lambda: (plot() + '<rect x="2" y="10" width="20" height="6" fill="%s" opacity="0.35"/>' % RED +
                                                 hatch(2, 10, 22, 16) + line(2, 13, 22, 13, INK, 1.2))
ICONS['veldmark-restriction-tables'] = lambda: (
    '<rect x="2" y="3" width="18" height="16" fill="%s" stroke="%s" stroke-width="1.2"/>' % (PAPER, INK) +
    line(2, 7, 20, 7, INK, 1) + line(2, 11, 20, 11, INK, 0.8) + line(2, 15, 20, 15, INK, 0.8) +
    line(8, 3, 8, 19, INK, 0.8) + hatch(8, 7, 20, 11) + emblem('add'))
ICONS['veldmark-restriction-convert'] = lambda: (polyline([(2, 8), (6, 3), (11, 7)], INK, 1.6) + arrow(6, 11, 9, 14, BLUE, 1.2) +
                                                 '<rect x="10" y="14" width="12" height="7" fill="#fbe3e6" stroke="%s" stroke-width="0.8"/>' % RED +
                                                 hatch(10, 14, 22, 21) + line(10, 17.5, 22, 17.5, INK, 1.4))

# ---- Topography, sheets, web maps ----
ICONS['veldmark-topo-fill'] = lambda: (polygon([(2, 5), (20, 3), (22, 20), (4, 21)], '#e8f3dc', PLOT_LINE, 1.2) + ''.join(
    ring(x, y, 1.8, PLOT_LINE, 1.1) + line(x, y + 1.8, x, y + 3.6, PLOT_LINE, 1.1)
    for x, y in [(7, 8), (13, 7), (18, 9), (9, 14), (15, 14)]))
ICONS['veldmark-map-sheet'] = lambda: sheet(3, 3, 18, 18, 'M-35')
ICONS['veldmark-sheet-grid'] = lambda: (sheet(2, 2, 10, 10) + sheet(12, 2, 10, 10) + sheet(2, 12, 10, 10) + sheet(12, 12, 10, 10))
ICONS['veldmark-sheet-register'] = lambda: (sheet(3, 3, 18, 18) + ''.join(
    line(x - 2.5, y, x + 2.5, y, RED, 1.2) + line(x, y - 2.5, x, y + 2.5, RED, 1.2) for x, y in [(3, 3), (21, 3), (21, 21), (3, 21)]))
ICONS['veldmark-grid-from-sheets'] = lambda: (sheet(2, 2, 20, 20) + line(12, 2, 12, 22, BLUE, 1.2, '2,1') +
                                              line(2, 12, 22, 12, BLUE, 1.2, '2,1') + emblem('grid'))
ICONS['veldmark-web-imagery'] = lambda: (
    '<rect x="2" y="3" width="20" height="18" rx="1.5" fill="#6a8f3c" stroke="%s" stroke-width="1.2"/>' % INK +
    path('M2 14 q5 -4 9 -1 t11 -3 v11 h-20 z', '#ffffff', 0, '#b58b4c') + path('M6 3 q3 8 -1 18', '#d9d2c1', 1.4) +
    emblem('out').replace(BLUE, GREEN))
ICONS['veldmark-wms'] = lambda: (layers() + text(12, 23, 'WMS', 5.5, BLUE))
ICONS['veldmark-public-map'] = lambda: (polygon([(2, 5), (8, 3), (16, 5), (22, 3), (22, 19), (16, 21), (8, 19), (2, 21)], '#fde5b4', QUARTER_LINE, 1.2) +
                                        line(8, 3, 8, 19, QUARTER_LINE, 1) + line(16, 5, 16, 21, QUARTER_LINE, 1) +
                                        polygon([(10, 9), (14, 8), (15, 13), (11, 14)], PLOT_FILL, PLOT_LINE, 1.1))
ICONS['veldmark-coordsys-params'] = lambda: (ring(11, 11, 8.5, BLUE, 1.3, fill='#e8f4fb') + path('M2.5 11 h17 M11 2.5 v17', BLUE, 1) +
                                             path('M11 2.5 q-5 8.5 0 17 M11 2.5 q5 8.5 0 17', BLUE, 1) + emblem('gear'))


def catalogue_small(x=10, y=12):
    out = ''
    for i, dy in enumerate((7, 4, 1)):
        fill = PLOT_FILL if i == 2 else '#e3f1e1'
        out += polygon([(x, y + dy + 3), (x + 4, y + dy), (x + 12, y + dy), (x + 8, y + dy + 3)], fill, PLOT_LINE, 1)
    return out


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n%s\n</svg>\n'
            % body.replace('/><', '/>\n<'))


def main():
    check = '--check' in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name in sorted(ICONS):
        content = svg(ICONS[name]())
        file = os.path.join(OUT, name + '.svg')
        if check:
            old = open(file, encoding='utf-8').read() if os.path.exists(file) else None
            if old != content:
                stale.append(name)
        else:
            with open(file, 'w', encoding='utf-8') as f:
                f.write(content)
    if check and stale:
        print('Icons that differ from their drawing: ' + ' '.join(stale))
        return 1
    if not check:
        print('%d icons in %s' % (len(ICONS), os.path.normpath(OUT)))
    return 0


if __name__ == '__main__':
    sys.exit(main())

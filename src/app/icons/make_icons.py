#!/usr/bin/env python3
"""Draws the 16 x 16 toolbar and menu icons of the main window as PNG files.

Run from this folder: python3 make_icons.py. The pictures are simple shapes (a database drum,
a page, a folder, a table ...) with a small badge (plus, cross, arrow) where the command needs one.
"""
import math
import struct
import zlib

S = 16


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * S for _ in range(S)]

    def put(self, x, y, c):
        if 0 <= x < S and 0 <= y < S:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def box(self, x0, y0, x1, y1, face, edge):
        self.fill(x0, y0, x1, y1, face)
        self.rect(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c, w=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(w):
                for dy in range(w):
                    self.put(x + dx, y + dy, c)

    def disc(self, cx, cy, r, c):
        for y in range(S):
            for x in range(S):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, c, w=1.2, start=0, end=360):
        for y in range(S):
            for x in range(S):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = math.degrees(math.atan2(cy - (y + 0.5), x + 0.5 - cx)) % 360
                if abs(d - r) <= w / 2 and start <= a <= end:
                    self.put(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", S, S, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


INK = (60, 60, 70, 255)
PAPER = (252, 252, 252, 255)
BLUE = (52, 101, 164, 255)
LIGHT_BLUE = (114, 159, 207, 255)
GREEN = (78, 154, 6, 255)
RED = (204, 0, 0, 255)
YELLOW = (237, 212, 0, 255)
ORANGE = (245, 121, 0, 255)
FOLDER = (233, 185, 110, 255)
FOLDER_EDGE = (143, 89, 2, 255)
GREY = (186, 189, 182, 255)
DARK_GREY = (85, 87, 83, 255)
PURPLE = (117, 80, 123, 255)


def drum(c, x0=1, y0=1, x1=11, y1=13):
    c.fill(x0, y0 + 1, x1, y1 - 1, LIGHT_BLUE)
    c.line(x0, y0 + 1, x0, y1 - 1, BLUE)
    c.line(x1, y0 + 1, x1, y1 - 1, BLUE)
    c.line(x0 + 1, y0, x1 - 1, y0, BLUE)
    c.line(x0 + 1, y1, x1 - 1, y1, BLUE)
    for y in (y0 + 3, y0 + 7):
        c.line(x0 + 1, y, x1 - 1, y, BLUE)


def page(c, x0=2, y0=1, x1=12, y1=14, lines=True):
    c.box(x0, y0, x1, y1, PAPER, INK)
    if lines:
        for y in range(y0 + 3, y1 - 1, 2):
            c.line(x0 + 2, y, x1 - 2, y, GREY)


def folder(c):
    c.box(1, 3, 6, 5, FOLDER, FOLDER_EDGE)
    c.box(1, 5, 14, 13, FOLDER, FOLDER_EDGE)


def table(c, x0=1, y0=2, x1=14, y1=13):
    c.box(x0, y0, x1, y1, PAPER, DARK_GREY)
    c.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, LIGHT_BLUE)
    for y in range(y0 + 3, y1, 3):
        c.line(x0, y, x1, y, GREY)
    for x in range(x0 + 4, x1, 4):
        c.line(x, y0, x, y1, GREY)
    c.rect(x0, y0, x1, y1, DARK_GREY)


def printer(c):
    c.box(4, 1, 11, 6, PAPER, INK)
    c.box(1, 6, 14, 11, GREY, DARK_GREY)
    c.box(4, 10, 11, 14, PAPER, INK)
    c.put(12, 8, GREEN)


def disk(c):
    c.box(1, 1, 14, 14, BLUE, INK)
    c.fill(4, 2, 11, 6, PAPER)
    c.fill(4, 10, 11, 14, DARK_GREY)
    c.fill(9, 11, 10, 13, GREY)


def plus(c, x=11, y=11, colour=GREEN):
    c.fill(x - 1, y - 4, x + 1, y + 4, colour)
    c.fill(x - 4, y - 1, x + 4, y + 1, colour)


def cross(c, x=11, y=11, colour=RED):
    for d in range(-3, 4):
        c.fill(x + d, y + d, x + d + 1, y + d, colour)
        c.fill(x + d, y - d, x + d + 1, y - d, colour)


def arrow_right(c, y=8, x0=3, x1=13, colour=GREEN):
    c.fill(x0, y - 1, x1 - 3, y + 1, colour)
    for i in range(4):
        c.line(x1 - 3 + i, y - 3 + i, x1 - 3 + i, y + 3 - i, colour)


def arrow_left(c, y=8, x0=2, x1=12, colour=GREEN):
    c.fill(x0 + 3, y - 1, x1, y + 1, colour)
    for i in range(4):
        c.line(x0 + 3 - i, y - 3 + i, x0 + 3 - i, y + 3 - i, colour)


def magnifier(c, cx=6, cy=6, r=4):
    c.disc(cx, cy, r, (220, 235, 250, 255))
    c.ring(cx, cy, r, INK, 1.5)
    c.line(cx + 3, cy + 3, 14, 14, DARK_GREY, 2)


def clock(c):
    c.disc(8, 8, 7, PAPER)
    c.ring(8, 8, 6.5, BLUE, 1.5)
    c.line(8, 4, 8, 8, INK)
    c.line(8, 8, 11, 10, INK)


def person(c):
    c.disc(6, 4.5, 3, ORANGE)
    c.fill(2, 9, 10, 14, BLUE)
    c.disc(6, 10, 4, BLUE)


def coin(c):
    c.disc(8, 8, 7, YELLOW)
    c.ring(8, 8, 6.5, ORANGE, 1.5)
    c.line(5, 4, 8, 8, FOLDER_EDGE)
    c.line(11, 4, 8, 8, FOLDER_EDGE)
    c.line(8, 8, 8, 12, FOLDER_EDGE)
    c.line(5, 9, 11, 9, FOLDER_EDGE)


def refresh(c):
    c.ring(8, 8, 5.5, GREEN, 2, 30, 330)
    for i in range(4):
        c.line(11 + i - 1, 2 + i, 14 - i + 0, 2 + i, GREEN)


def columns_badge(c, insert):
    table(c, 1, 2, 10, 13)
    c.fill(5, 3, 7, 12, (200, 230, 190, 255) if insert else (255, 255, 255, 255))
    plus(c, 12, 8)


def rows_badge(c, insert):
    table(c, 1, 1, 14, 10)
    c.fill(2, 5, 13, 6, (200, 230, 190, 255) if insert else (255, 255, 255, 255))
    plus(c, 8, 12)


def draw(name):
    c = Canvas()
    if name == "database_open":
        drum(c); arrow_right(c, 12, 6, 15)
    elif name == "database_close":
        drum(c); cross(c)
    elif name == "database_save_as":
        drum(c); c.box(8, 8, 15, 15, BLUE, INK); c.fill(10, 9, 13, 11, PAPER)
    elif name == "restore_backup":
        drum(c); c.ring(11, 11, 3.5, GREEN, 1.6, 0, 280); c.line(13, 11, 15, 9, GREEN)
    elif name == "print_preview":
        page(c, 1, 1, 11, 14); magnifier(c, 9, 9, 3.5)
    elif name == "print":
        printer(c)
    elif name == "new_sheet":
        page(c); plus(c)
    elif name == "open_sheet":
        folder(c); c.box(5, 7, 12, 12, PAPER, INK)
    elif name == "add_hours":
        clock(c)
    elif name == "compute_wages":
        coin(c)
    elif name == "record_add":
        person(c); plus(c, 12, 7)
    elif name == "record_delete":
        person(c); cross(c, 12, 7)
    elif name == "delete_specified":
        page(c, 1, 1, 10, 14); magnifier(c, 6, 6, 3); cross(c, 12, 12)
    elif name == "clear_sheet":
        table(c); cross(c, 8, 8)
    elif name == "grid_open":
        folder(c); c.fill(4, 8, 12, 11, LIGHT_BLUE); c.rect(4, 8, 12, 11, BLUE)
    elif name == "grid_save":
        disk(c)
    elif name == "add_column":
        columns_badge(c, False)
    elif name == "insert_column":
        columns_badge(c, True)
    elif name == "add_row":
        rows_badge(c, False)
    elif name == "insert_row":
        rows_badge(c, True)
    elif name == "delete_row":
        table(c, 1, 1, 14, 10); c.fill(2, 5, 13, 6, (250, 200, 200, 255)); cross(c, 8, 12)
    elif name == "delete_column":
        table(c, 1, 2, 10, 13); c.fill(5, 3, 7, 12, (250, 200, 200, 255)); cross(c, 12, 8)
    elif name == "clear_grid":
        table(c); c.fill(2, 5, 13, 12, PAPER)
    elif name == "cell_properties":
        table(c, 1, 1, 12, 12); c.line(8, 14, 14, 8, ORANGE, 2); c.put(7, 15, INK)
    elif name == "merge_cells":
        table(c); c.fill(2, 5, 13, 10, (255, 245, 200, 255)); c.rect(1, 5, 14, 10, ORANGE)
    elif name == "split_cells":
        table(c); c.line(8, 3, 8, 12, ORANGE, 2)
    elif name == "edit_header":
        table(c); c.fill(2, 3, 13, 4, ORANGE)
    elif name == "compute":
        c.box(2, 1, 13, 14, GREY, DARK_GREY); c.fill(4, 3, 11, 5, (200, 230, 190, 255))
        for y in (7, 10):
            for x in (4, 7, 10):
                c.fill(x, y, x + 1, y + 1, INK)
    elif name == "grid_appearance":
        c.disc(8, 8, 7, (240, 230, 210, 255)); c.ring(8, 8, 6.5, FOLDER_EDGE, 1.2)
        c.disc(5, 6, 1.6, RED); c.disc(9, 4.5, 1.6, GREEN); c.disc(11.5, 8, 1.6, BLUE)
        c.disc(7, 11, 1.8, PAPER)
    elif name == "previous_skin":
        c.disc(8, 8, 7, PURPLE); arrow_left(c, 8, 2, 12, PAPER)
    elif name == "next_skin":
        c.disc(8, 8, 7, PURPLE); arrow_right(c, 8, 3, 13, PAPER)
    elif name == "usage_help":
        c.disc(8, 8, 7, BLUE); c.ring(8, 6.5, 2.5, PAPER, 1.6, 330, 360)
        c.ring(8, 6.5, 2.5, PAPER, 1.6, 0, 200); c.line(8, 9, 8, 10, PAPER, 2); c.fill(8, 12, 9, 13, PAPER)
    elif name == "about":
        c.disc(8, 8, 7, BLUE); c.fill(7, 3, 8, 4, PAPER); c.fill(7, 6, 8, 12, PAPER)
    elif name == "add_record":
        page(c); person(c); plus(c, 12, 11)
    elif name == "query":
        magnifier(c)
    elif name == "refresh":
        refresh(c)
    else:
        raise ValueError(name)
    return c.png()


NAMES = [
    "database_open", "database_close", "database_save_as", "restore_backup", "print_preview",
    "print", "new_sheet", "open_sheet", "add_hours", "compute_wages", "record_add",
    "record_delete", "delete_specified", "clear_sheet", "grid_open", "grid_save", "add_column",
    "insert_column", "add_row", "insert_row", "delete_row", "delete_column", "clear_grid",
    "cell_properties", "merge_cells", "split_cells", "edit_header", "compute", "grid_appearance",
    "previous_skin", "next_skin", "usage_help", "about", "add_record", "query", "refresh",
]

if __name__ == "__main__":
    with open("icons.qrc", "w", encoding="utf-8") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/icons">\n')
        for name in NAMES:
            with open(name + ".png", "wb") as f:
                f.write(draw(name))
            qrc.write("  <file>%s.png</file>\n" % name)
        qrc.write("</qresource>\n</RCC>\n")

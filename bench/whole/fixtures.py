#!/usr/bin/env python3
"""Writes the benchmark's site: pictures, article pages and address lists.

Usage: fixtures.py ROOT DIRECT_ORIGIN DELAYED_ORIGIN

ROOT/site/ is what the web server serves:
  big/1.jpg                 one 256 MiB picture
  many/p001.jpg ... p100    100 pictures of 100 KB
  delayed/p01.jpg ... p60   60 pictures of 100 KB
  big.html, many.html, delayed.html   article pages listing them
ROOT/lists/{big,many,delayed}.txt hold the same picture addresses, one a line,
for the anchor clients. delayed.html and delayed.txt use DELAYED_ORIGIN (the
delaying proxy); the others DIRECT_ORIGIN.
Existing pictures of the right size are kept, so a second call is quick.
"""

import os
import sys

MIB = 1024 * 1024
SMALL_SIZE = 100 * 1024
# JPEG start of image and a JFIF header: the program checks a picture's first bytes.
JPEG_HEAD = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"

SETS = {
    # name: (file names, size of each)
    "big": (["1.jpg"], 256 * MIB),
    "many": ([f"p{n:03}.jpg" for n in range(1, 101)], SMALL_SIZE),
    "delayed": ([f"p{n:02}.jpg" for n in range(1, 61)], SMALL_SIZE),
}


def write_picture(path, size):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    with open(path + ".part", "wb") as out:
        out.write(JPEG_HEAD)
        left = size - len(JPEG_HEAD)
        while left > 0:
            block = min(left, 8 * MIB)
            out.write(os.urandom(block))
            left -= block
    os.replace(path + ".part", path)


def article_page(title, addresses):
    """An article in the site's markup: CR LF lines, the title line ending in CR,
    one hidden picture and one caption block per photo."""
    lines = [
        "<!DOCTYPE html>",
        "<html><head>",
        '<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />',
        f"<title>{title}</title>",
        "</head><body>",
        '<div class="author"><span class="juxauthor">基准</span></div>',
        '<div class="music"><a href="/m/1" title="背景音乐" target="_blank">无声</a></div>',
    ]
    for number, address in enumerate(addresses, 1):
        lines += [
            '<div class="photo">',
            f'<img class="lazy" style="display:none" photo=\'{address}\' src="/loading.gif" />',
            '<div class="tools">',
            "</div>",
            '<div class="articleContent-text text text-font" style="font-size:14px">'
            f"第{number}张</div>",
            "</div>",
        ]
    lines.append("</body></html>")
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root, direct, delayed = sys.argv[1:]
    site = os.path.join(root, "site")
    lists = os.path.join(root, "lists")
    os.makedirs(lists, exist_ok=True)
    for name, (files, size) in SETS.items():
        folder = os.path.join(site, name)
        os.makedirs(folder, exist_ok=True)
        for file in files:
            write_picture(os.path.join(folder, file), size)
        origin = delayed if name == "delayed" else direct
        addresses = [f"{origin}/{name}/{file}" for file in files]
        with open(os.path.join(site, name + ".html"), "wb") as out:
            out.write(article_page(f"基准 {name}", addresses))
        with open(os.path.join(lists, name + ".txt"), "w") as out:
            out.write("\n".join(addresses) + "\n")


if __name__ == "__main__":
    main()

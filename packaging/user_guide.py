#!/usr/bin/env python3
"""Builds the HTML user guide from its Markdown source.

    user_guide.py docs/user-guide.md OUTPUT.html

The guide is written in Russian for the engineer; its first heading is the
page's title. It is one file: pictures the source shows or links to are put
into it as data: addresses, so it reads the same from the build tree, from
/usr/share/doc/kt41-config and in any viewer.

The Markdown understood is the part of it the guide uses: headings (#, ##,
###), paragraphs, bullet and numbered lists with indented or lazy
continuation lines, fenced code blocks, pipe tables, and inside text
**strong**, `code`, [links](...) and ![pictures](...).
"""

import base64
import html
import mimetypes
import os
import re
import sys

LIST_ITEM = re.compile(r"^(?:(?P<bullet>[-*+])|(?P<number>\d+)[.)])\s+(?P<text>.*)$")
HEADING = re.compile(r"^(?P<level>#{1,6})\s+(?P<text>.*?)\s*#*\s*$")
TABLE_RULE = re.compile(r"^\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$")
INLINE = re.compile(
    r"(?P<code>`+)(?P<code_text>.+?)(?P=code)"
    r"|!\[(?P<alt>[^\]]*)\]\((?P<src>[^)\s]+)\)"
    r"|\[(?P<link_text>[^\]]+)\]\((?P<href>[^)\s]+)\)"
    r"|\*\*(?P<strong>.+?)\*\*"
)


class Guide:
    def __init__(self, base_dir):
        self.base_dir = base_dir
        self.figures = []  # pictures a paragraph links to, shown after it
        self.pictures = 0  # pictures linked to so far
        self.anchors = set()

    # --- text inside a block -------------------------------------------------

    def data_address(self, path):
        """The picture at path (relative to the README) as a data: address."""
        full = os.path.join(self.base_dir, path)
        kind = mimetypes.guess_type(full)[0] or "application/octet-stream"
        with open(full, "rb") as f:
            return "data:%s;base64,%s" % (kind, base64.b64encode(f.read()).decode("ascii"))

    @staticmethod
    def is_local_picture(target):
        return not re.match(r"^[a-z]+:", target) and mimetypes.guess_type(target)[0] in (
            "image/png", "image/jpeg", "image/gif", "image/svg+xml")

    def inline(self, text):
        out = []
        position = 0
        for match in INLINE.finditer(text):
            out.append(html.escape(text[position:match.start()], quote=False))
            position = match.end()
            if match.group("code"):
                out.append("<code>%s</code>" % html.escape(match.group("code_text").strip(),
                                                           quote=False))
            elif match.group("src") is not None:
                out.append('<img src="%s" alt="%s">' % (self.data_address(match.group("src")),
                                                        html.escape(match.group("alt"))))
            elif match.group("href") is not None:
                target = match.group("href")
                label = self.inline(match.group("link_text"))
                if self.is_local_picture(target):
                    self.pictures += 1
                    anchor = "picture-%d" % self.pictures
                    self.figures.append((anchor, target, match.group("link_text")))
                    out.append('<a href="#%s">%s</a>' % (anchor, label))
                elif re.match(r"^(https?|mailto):", target):
                    out.append('<a href="%s">%s</a>' % (html.escape(target), label))
                else:
                    out.append(label)  # a file of the source tree: not installed
            else:
                out.append("<strong>%s</strong>" % self.inline(match.group("strong")))
        out.append(html.escape(text[position:], quote=False))
        return "".join(out)

    def take_figures(self):
        shown = ['<figure id="%s"><img src="%s" alt="%s"></figure>'
                 % (anchor, self.data_address(target), html.escape(alt))
                 for anchor, target, alt in self.figures]
        self.anchors.update(anchor for anchor, _, _ in self.figures)
        self.figures = []
        return shown

    def paragraph(self, lines):
        return ["<p>%s</p>" % self.inline(" ".join(line.strip() for line in lines))] + \
            self.take_figures()

    # --- blocks ----------------------------------------------------------------

    def heading(self, level, text):
        anchor = re.sub(r"[^\w]+", "-", text.lower()).strip("-") or "section"
        while anchor in self.anchors:
            anchor += "-"
        self.anchors.add(anchor)
        return anchor, "<h%d id=\"%s\">%s</h%d>" % (level, anchor, self.inline(text), level)

    def table(self, lines):
        def cells(line):
            line = line.strip()
            if line.startswith("|"):
                line = line[1:]
            if line.endswith("|"):
                line = line[:-1]
            return [cell.strip() for cell in line.split("|")]
        out = ["<table>", "<tr>%s</tr>" % "".join("<th>%s</th>" % self.inline(c)
                                                  for c in cells(lines[0]))]
        for line in lines[2:]:
            out.append("<tr>%s</tr>" % "".join("<td>%s</td>" % self.inline(c)
                                               for c in cells(line)))
        out.append("</table>")
        return out

    def blocks(self, lines, toc):
        """The HTML of a run of Markdown lines; ## and ### headings go to toc."""
        out = []
        k = 0
        open_list = None  # "ul" or "ol" while a list is open
        while k < len(lines):
            line = lines[k]
            stripped = line.strip()
            item = LIST_ITEM.match(line)
            if open_list and not stripped:
                # A blank line ends the list unless another item follows.
                following = next((l for l in lines[k + 1:] if l.strip()), "")
                if not LIST_ITEM.match(following) or following[:1].isspace():
                    out.append("</%s>" % open_list)
                    open_list = None
                k += 1
                continue
            if open_list and not item:
                out.append("</%s>" % open_list)
                open_list = None
            if not stripped:
                k += 1
            elif stripped.startswith("```"):
                end = k + 1
                while end < len(lines) and not lines[end].strip().startswith("```"):
                    end += 1
                out.append("<pre><code>%s</code></pre>" % html.escape("\n".join(lines[k + 1:end]),
                                                                     quote=False))
                k = end + 1
            elif HEADING.match(line):
                match = HEADING.match(line)
                level = len(match.group("level"))
                anchor, text = self.heading(level, match.group("text"))
                if level in (2, 3):
                    toc.append((level, anchor, match.group("text")))
                out.append(text)
                k += 1
            elif stripped.startswith("|") and k + 1 < len(lines) and TABLE_RULE.match(lines[k + 1]):
                end = k
                while end < len(lines) and lines[end].strip().startswith("|"):
                    end += 1
                out.extend(self.table(lines[k:end]))
                k = end
            elif item:
                kind = "ol" if item.group("number") else "ul"
                if open_list != kind:
                    if open_list:
                        out.append("</%s>" % open_list)
                    out.append("<%s>" % kind)
                    open_list = kind
                text = [item.group("text")]
                k += 1
                # Continuation: indented lines, or lazy ones up to a blank line
                # or the next item.
                while k < len(lines) and lines[k].strip() and not LIST_ITEM.match(lines[k]) \
                        and not HEADING.match(lines[k]) and not lines[k].strip().startswith("```"):
                    text.append(lines[k])
                    k += 1
                value = ' value="%s"' % item.group("number") if item.group("number") else ""
                out.append("<li%s>%s</li>" % (value, self.inline(" ".join(t.strip() for t in text))))
                out.extend(self.take_figures())
            else:
                end = k
                while end < len(lines) and lines[end].strip() and not LIST_ITEM.match(lines[end]) \
                        and not HEADING.match(lines[end]) and not lines[end].strip().startswith("```") \
                        and not lines[end].strip().startswith("|"):
                    end += 1
                out.extend(self.paragraph(lines[k:end]))
                k = end
        if open_list:
            out.append("</%s>" % open_list)
        return out


STYLE = """
body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em;
       line-height: 1.45; color: #222; }
code, pre { font-family: monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.6em; }
img { max-width: 100%; }
nav li { list-style: none; }
nav li.sub { margin-left: 1.5em; }
"""


def build(source_path):
    with open(source_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    first_section = next((k for k, l in enumerate(lines) if l.startswith("## ")), len(lines))
    head, body = lines[:first_section], lines[first_section:]
    guide = Guide(os.path.dirname(os.path.abspath(source_path)))
    toc = []
    title_at = next((k for k, l in enumerate(head) if l.startswith("# ")), None)
    title = head[title_at][2:].strip() if title_at is not None else "KT-41"
    intro = guide.blocks([l for k, l in enumerate(head) if k != title_at], [])
    sections = guide.blocks(body, toc)
    nav = ["<nav><h2>Содержание</h2><ul>"]
    for level, anchor, heading in toc:
        nav.append('<li%s><a href="#%s">%s</a></li>'
                   % (' class="sub"' if level == 3 else "", anchor, guide.inline(heading)))
    nav.append("</ul></nav>")
    page = ["<!DOCTYPE html>", '<html lang="ru">', "<head>", '<meta charset="utf-8">',
            "<title>%s</title>" % html.escape(title), "<style>%s</style>" % STYLE, "</head>",
            "<body>", "<h1>%s</h1>" % html.escape(title)] + intro + nav + sections + \
        ["</body>", "</html>", ""]
    return "\n".join(page)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: user_guide.py GUIDE.md OUTPUT.html\n")
        return 2
    page = build(argv[1])
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    temporary = argv[2] + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

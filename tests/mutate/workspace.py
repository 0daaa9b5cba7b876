# SPDX-License-Identifier: MIT
"""A copy of the source tree and its built tree, one for each job, in which
a mutant is made, rebuilt (make rebuilds only what its file touches) and
tried; then every file the mutant's run changed is put back as it was."""

import os
import subprocess
import time


def copy_tree(src, dst, skip=()):
    """SRC's entries as DST's, but those named in SKIP."""
    os.makedirs(dst)
    entries = [os.path.join(src, e) for e in sorted(os.listdir(src)) if e not in skip]
    if entries:
        subprocess.run(["cp", "-a", "--reflink=auto"] + entries + [dst], check=True)


class Workspace:
    def __init__(self, root, srctop, objtop):
        """ROOT/src and ROOT/obj, copies of SRCTOP and OBJTOP."""
        self.root, self.orig_src, self.orig_obj = root, srctop, objtop
        self.src, self.obj = os.path.join(root, "src"), os.path.join(root, "obj")
        inside = os.path.relpath(objtop, srctop)
        skip = [".git"] + ([inside] if not inside.startswith("..") else [])
        copy_tree(srctop, self.src, skip)
        copy_tree(objtop, self.obj)
        # The settings stamps name the tree's paths: they name the copy's,
        # with their times kept, so that the copy is as up to date as the
        # tree.
        for top, _, names in os.walk(self.obj):
            for n in names:
                if n == "flags":
                    self.rewrite(os.path.join(top, n))

    def moved(self, text):
        return text.replace(self.orig_obj, self.obj).replace(self.orig_src, self.src)

    def rewrite(self, path):
        st = os.stat(path)
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(self.moved(text))
        os.utime(path, (st.st_atime, st.st_mtime))

    def env(self, base):
        return {k: self.moved(v) for k, v in base.items()}

    def begin(self):
        """The time from which a file counts as changed by the mutant."""
        mark = os.path.join(self.root, "mark")
        with open(mark, "w"):
            pass
        t = os.stat(mark).st_mtime
        time.sleep(0.01)
        return t

    def restore(self, since, pristine_src, pristine_obj):
        """Every file changed after SINCE, or made, back as in the
        pristine copies; what they do not have, removed."""
        for mine, theirs in ((self.src, pristine_src), (self.obj, pristine_obj)):
            for top, dirs, names in os.walk(mine):
                for n in names:
                    p = os.path.join(top, n)
                    try:
                        if os.lstat(p).st_mtime < since:
                            continue
                    except FileNotFoundError:
                        continue
                    q = os.path.join(theirs, os.path.relpath(p, mine))
                    if os.path.lexists(q):
                        subprocess.run(["cp", "-a", q, p], check=True)
                        if n == "flags":
                            self.rewrite(p)
                    else:
                        os.remove(p)

#!/usr/bin/env python3
"""Builds a music-library-like tree for the scan benchmark: about 20,000 folders and 200,000
files, 2 % of them .mid/.wav in mixed case, with hidden, read-only and linked entries mixed in."""
import os
import random
import sys

FOLDERS = 20_000
FILES = 200_000


def main() -> None:
    root = sys.argv[1]
    rng = random.Random(1995)
    os.makedirs(root, exist_ok=True)
    folders = [root]
    for i in range(FOLDERS):
        # Favour recent folders so the tree gets some depth, as real collections do.
        parent = folders[-1 - int(rng.random() ** 3 * len(folders))] if folders else root
        name = f"{'.' if rng.random() < 0.01 else ''}Folder {i}"
        path = os.path.join(parent, name)
        os.mkdir(path)
        folders.append(path)
    extensions = [".mid", ".MID", ".Mid", ".wav", ".WAV", ".Wav"]
    others = [".txt", ".jpg", ".mp3", ".doc", ".nfo", ""]
    for i in range(FILES):
        folder = folders[rng.randrange(len(folders))]
        ext = rng.choice(extensions) if rng.random() < 0.02 else rng.choice(others)
        name = f"{'.' if rng.random() < 0.01 else ''}track{i}{ext}"
        path = os.path.join(folder, name)
        with open(path, "wb"):
            pass
        if rng.random() < 0.01:
            os.chmod(path, 0o444)
    for i in range(200):
        folder = folders[rng.randrange(len(folders))]
        target = folders[rng.randrange(len(folders))] if i % 2 else path
        os.symlink(target, os.path.join(folder, f"link{i}{'.mid' if i % 4 < 2 else ''}"))


if __name__ == "__main__":
    main()

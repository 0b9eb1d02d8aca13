#!/usr/bin/env python3
"""Builds a tree for the scan benchmarks: about 20,000 folders and 200,000 files, with hidden,
read-only and linked entries mixed in.

Shapes:
  library  (default) a music-library-like tree: 2 % of the files .mid/.wav in mixed case, some
           depth from favouring recent folders as parents.
  deep     deeper, wider and richer in matches: chains of folders up to 60 levels, a few folders
           with a thousand subfolders or hundreds of files, and a quarter of the files
           .mid/.wav.
--matches PERCENT sets the share of .mid/.wav files of either shape.
"""
import argparse
import os
import random

FOLDERS = 20_000
FILES = 200_000
EXTENSIONS = [".mid", ".MID", ".Mid", ".wav", ".WAV", ".Wav"]
OTHERS = [".txt", ".jpg", ".mp3", ".doc", ".nfo", ""]


def hidden(rng: random.Random) -> str:
    return "." if rng.random() < 0.01 else ""


def library_folders(root: str, rng: random.Random) -> list:
    folders = [root]
    for i in range(FOLDERS):
        # Favour recent folders so the tree gets some depth, as real collections do.
        parent = folders[-1 - int(rng.random() ** 3 * len(folders))] if folders else root
        path = os.path.join(parent, f"{hidden(rng)}Folder {i}")
        os.mkdir(path)
        folders.append(path)
    return folders


def deep_folders(root: str, rng: random.Random) -> list:
    folders = [root]
    depth = {root: 0}
    hubs = []
    for i in range(FOLDERS):
        roll = rng.random()
        if hubs and roll < 0.15:
            parent = rng.choice(hubs)  # a few folders a thousand subfolders wide
        elif roll < 0.75 and depth[folders[-1]] < 60:
            parent = folders[-1]  # go on down the chain
        else:
            parent = folders[rng.randrange(len(folders))]
            if depth[parent] >= 60:
                parent = root
        path = os.path.join(parent, f"{hidden(rng)}D{i}")
        os.mkdir(path)
        folders.append(path)
        depth[path] = depth[parent] + 1
        if i in (100, 5000, 12000):
            hubs.append(path)
    return folders


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--shape", choices=["library", "deep"], default="library")
    parser.add_argument("--matches", type=float, help="percent of .mid/.wav files")
    args = parser.parse_args()
    rng = random.Random(1995)
    os.makedirs(args.root, exist_ok=True)
    deep = args.shape == "deep"
    folders = deep_folders(args.root, rng) if deep else library_folders(args.root, rng)
    crowded = rng.sample(folders, 200) if deep else []
    matching = args.matches / 100 if args.matches is not None else 0.25 if deep else 0.02
    path = folders[0]
    for i in range(FILES):
        if crowded and rng.random() < 0.3:
            folder = rng.choice(crowded)  # a few hundred files each
        else:
            folder = folders[rng.randrange(len(folders))]
        ext = rng.choice(EXTENSIONS) if rng.random() < matching else rng.choice(OTHERS)
        path = os.path.join(folder, f"{hidden(rng)}track{i}{ext}")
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

#!/bin/sh
# Usage: no_audio_link.sh PROGRAM MODULE
# Fails when PROGRAM is linked against FluidSynth, libsndfile or SDL, or when MODULE is not
# (which would mean the pattern no longer matches what ldd prints).
set -u
pattern='libfluidsynth|libsndfile|libSDL2'
program=$(ldd "$1") || { echo "ldd failed on $1"; exit 2; }
module=$(ldd "$2") || { echo "ldd failed on $2"; exit 2; }
if printf '%s\n' "$program" | grep -E "$pattern"; then
    echo "$1 links the audio libraries above"
    exit 1
fi
for lib in libfluidsynth libsndfile libSDL2; do
    if ! printf '%s\n' "$module" | grep -q "$lib"; then
        echo "$2 does not link $lib"
        exit 1
    fi
done
echo "$1 links no audio library; $2 links them"

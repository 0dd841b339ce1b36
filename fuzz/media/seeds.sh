#!/bin/bash
# Writes small seed files for the media reader fuzz targets: seeds.sh <kind> <folder>,
# kind one of mpeg (MPEG streams with ID3v1 and ID3v2 tags), id3v2, wma, ogg. Made by the same
# Debian tools as the tests' fixtures: sox, lame, ffmpeg, oggenc, vorbiscomment, mutagen.
set -euo pipefail
kind="${1:?kind: mpeg, id3v2, wma or ogg}"
out="${2:?seed folder}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tone() { # tone <file> <rate> <channels>
    sox -n -r "$2" -c "$3" -b 16 "$1" synth 0.3 sine 440 gain -6
}
tone "$work/tone.wav" 44100 2

# Tags by mutagen: tag <file> <v2 version> <text encoding> [picture bytes]
tag() {
    /usr/bin/python3 - "$@" <<'PY'
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TYER, TDRC, TCON, COMM, APIC
path, version, enc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
picture = int(sys.argv[4]) if len(sys.argv) > 4 else 0
t = ID3()
t.add(TIT2(encoding=enc, text='Title \u00e9'))
t.add(TPE1(encoding=enc, text='Artist'))
t.add(TALB(encoding=enc, text='Album'))
t.add(TRCK(encoding=enc, text='5/12'))
t.add((TYER if version == 3 else TDRC)(encoding=enc, text='2001'))
t.add(TCON(encoding=enc, text='(13)Pop'))
t.add(COMM(encoding=enc, lang='eng', desc='Note', text='Comment'))
if picture:
    t.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=b'\xff\xfb\x90\x64' + b'\x55' * picture))
t.save(path, v2_version=version, v1=2 if version == 3 else 0)
PY
}

case "$kind" in
mpeg)
    lame --quiet -b 128 "$work/tone.wav" "$out/cbr.mp3"
    lame --quiet -V 4 -p "$work/tone.wav" "$out/vbr-crc.mp3"
    lame --quiet -m m -b 32 "$work/tone.wav" "$out/mono.mp3"
    lame --quiet --resample 24 -b 32 "$work/tone.wav" "$out/mpeg2.mp3"
    lame --quiet --resample 11.025 -b 16 "$work/tone.wav" "$out/mpeg25.mp3"
    ffmpeg -v error -y -i "$work/tone.wav" -c:a mp2 -b:a 64k "$out/layer2.mp2"
    /usr/bin/python3 -c "import sys; open(sys.argv[1], 'wb').write((b'\xff\xff\x10\xc0' + bytes(28)) * 40)" \
        "$out/layer1.mp1"
    cp "$out/vbr-crc.mp3" "$out/tagged.mp3"
    tag "$out/tagged.mp3" 3 0 2000
    ;;
id3v2)
    lame --quiet -b 32 -m m "$work/tone.wav" "$work/audio.mp3"
    for seed in v23-latin1:3:0 v23-utf16:3:1 v24-utf8:4:3; do
        IFS=: read -r name version enc <<< "$seed"
        cp "$work/audio.mp3" "$out/$name.mp3"
        tag "$out/$name.mp3" "$version" "$enc"
    done
    ;;
wma)
    ffmpeg -v error -y -i "$work/tone.wav" -c:a wmav2 -b:a 64k -metadata title="Title" -metadata author="Author" \
        -metadata comment="Description" -metadata "WM/AlbumTitle=Album" -metadata "WM/Track=5" \
        -metadata "WM/Year=2001" -metadata "WM/Genre=Jazz" "$out/tagged.wma"
    ;;
ogg)
    oggenc -Q -b 64 -t "Title" -a "Artist" -c "TRACKNUMBER=5/12" -o "$out/stereo.ogg" "$work/tone.wav"
    tone "$work/mono.wav" 22050 1
    oggenc -Q -q 0 -c "title=lower" -o "$out/mono.ogg" "$work/mono.wav"
    cp "$out/mono.ogg" "$out/art.ogg"
    picture="$(head -c 3000 /dev/zero | tr '\0' 'x' | base64 -w0)"
    vorbiscomment -w -t "METADATA_BLOCK_PICTURE=$picture" -t "TITLE=Behind art" "$out/art.ogg"
    ;;
*)
    echo "unknown kind: $kind" >&2
    exit 2
    ;;
esac

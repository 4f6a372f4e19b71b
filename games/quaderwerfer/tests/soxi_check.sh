#!/bin/bash
# The five sounds are PCM WAV files whatever their ".snd" names say: sox reads
# each as WAV (sox would take ".snd" for another format by its name) and soxi
# reports the stream's rate and encoding.
set -u
dir="$1"
command -v sox >/dev/null && command -v soxi >/dev/null || { echo "skip: sox missing"; exit 77; }
fail=0
for i in 1 2 3 4 5; do
    rate=$(sox -t wav "$dir/$i.snd" -t wav - 2>/dev/null | soxi -r - 2>&1)
    enc=$(sox -t wav "$dir/$i.snd" -t wav - 2>/dev/null | soxi -e - 2>&1)
    if [ "$rate" = 22050 ] && [ "$enc" = "Signed Integer PCM" ]; then echo "ok $i.snd"; else echo "FAIL $i.snd: $rate $enc"; fail=1; fi
done
exit $fail

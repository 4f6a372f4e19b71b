#!/bin/sh
# Shows the QMV demo's texts: each file named on the command line in turn.
for f in "$@"; do
    printf '== %s ==\n' "$f"
    cat -- "$f"
done

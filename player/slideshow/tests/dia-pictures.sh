# Sourced by the slide show's X checks: dia_pictures FOLDER writes rot.bmp,
# gruen.bmp and blau.bmp, 320 x 200 each in pure red, green and blue.
dia_pictures() {
    mkdir -p "$1"
    for c in rot:#FF0000 gruen:#00FF00 blau:#0000FF; do
        convert -size 320x200 "xc:${c#*:}" "BMP3:$1/${c%%:*}.bmp"
    done
}

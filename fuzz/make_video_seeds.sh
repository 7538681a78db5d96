#!/usr/bin/env bash
# Makes the seed corpus of video_fuzz in the folder given (default: video_seeds beside this
# script's build): tiny clips of the pixel formats and containers people pass around, from
# ffmpeg's own test sources, so that no seed is a blob nobody can make again.
set -euo pipefail
out="${1:-video_seeds}"
mkdir -p "$out"
src=(-v error -y -f lavfi -i "testsrc=size=24x16:rate=5:duration=0.6")
make() {  # name, ffmpeg output arguments...
  local name="$1"
  shift
  ffmpeg "${src[@]}" "$@" "$out/$name"
}
make monow.nut -pix_fmt monow -c:v rawvideo
make monob.nut -pix_fmt monob -c:v rawvideo
make gray16le.nut -pix_fmt gray16le -c:v rawvideo
make pal8.nut -pix_fmt pal8 -c:v rawvideo
make rgb24.nut -pix_fmt rgb24 -c:v rawvideo
make gray.mkv -pix_fmt gray -c:v ffv1
make yuv444p.mkv -pix_fmt yuv444p -c:v ffv1
make ya8.mkv -pix_fmt ya8 -c:v ffv1
make yuv420p.mp4 -pix_fmt yuv420p -c:v libx264 -preset ultrafast
make yuv420p.webm -pix_fmt yuv420p -c:v libvpx-vp9 -deadline realtime -cpu-used 8
make bgr24.avi -pix_fmt bgr24 -c:v rawvideo
make pal8.avi -pix_fmt pal8 -c:v rawvideo
make mjpeg.avi -pix_fmt yuvj420p -c:v mjpeg
make clip.gif -c:v gif

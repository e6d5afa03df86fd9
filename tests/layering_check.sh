#!/usr/bin/env bash
# Checks the layer rule and the backend rule on the sources:
#  - engine code includes nothing from framework/ or game/; framework nothing from game/;
#  - the autoplay bot sits on top of the game: nothing below it includes autoplay/;
#  - no SDL, GL, Bullet, JNI or curl header outside the backend folders allowed to use them.
set -u
cd "$(dirname "$0")/../src" || exit 2
fail=0
report() { echo "layering: $1"; fail=1; }

while IFS= read -r hit; do report "engine uses an upper layer: $hit"; done \
  < <(grep -rnE '#include "(framework|game)/' engine || true)
while IFS= read -r hit; do report "framework uses the game: $hit"; done \
  < <(grep -rnE '#include "game/' framework || true)
while IFS= read -r hit; do report "a layer below uses the autoplay bot: $hit"; done \
  < <(grep -rnE '#include "autoplay/' engine framework game || true)

backend_only() {  # <regex> <allowed path regex> <what>
  while IFS= read -r hit; do
    file=${hit%%:*}
    if ! [[ $file =~ $2 ]]; then report "$3 outside its backend: $hit"; fi
  done < <(grep -rnE "#include [<\"]($1)" engine framework game autoplay main || true)
}
backend_only 'SDL' '^engine/(platform/sdl|render/gl|audio/sdl|render)/' "SDL"
backend_only 'epoxy|GL/' '^engine/render/gl/' "GL"
backend_only 'bullet/|btBulletDynamicsCommon|BulletCollision|LinearMath' '^engine/physics/' "Bullet"
backend_only 'jni\.h' '^engine/host/jni/' "JNI"
backend_only 'curl/' '^framework/web/' "curl"
exit $fail

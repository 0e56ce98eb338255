#!/bin/sh
# The compiler launcher: a precompiled header is always made by the compiler
# itself, every other compile goes through the cache with the settings that
# let it serve files built with a precompiled header.
# Usage: cached_compile_test.sh LAUNCHER
set -u
launcher=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
log=$dir/log
printf '#!/bin/sh\necho "cache $CCACHE_SLOPPINESS" >> %s\nexec "$@"\n' "$log" > "$dir/cache"
printf '#!/bin/sh\necho "compiler $*" >> %s\n' "$log" > "$dir/compiler"
chmod 755 "$dir/cache" "$dir/compiler"
sloppiness=pch_defines,time_macros,include_file_mtime,include_file_ctime
failed=0
# arguments | expected log
check() {
  : > "$log"
  "$launcher" "$dir/cache" "$dir/compiler" $1
  got=$(cat "$log")
  if [ "$got" != "$2" ]; then
    echo "FAILED: $1"
    echo "  expected: $2"
    echo "  got:      $got"
    failed=1
  fi
}
nl='
'
check "-x c++-header -include pch.hxx -o pch.hxx.gch -c pch.hxx.cxx" \
  "compiler -x c++-header -include pch.hxx -o pch.hxx.gch -c pch.hxx.cxx"
check "-Xclang -emit-pch -o pch.hxx.pch -c pch.hxx.cxx" "compiler -Xclang -emit-pch -o pch.hxx.pch -c pch.hxx.cxx"
check "-Winvalid-pch -include pch.hxx -o a.o -c a.cc" \
  "cache $sloppiness${nl}compiler -Winvalid-pch -include pch.hxx -o a.o -c a.cc"
check "-o a.o -c a.cc" "cache $sloppiness${nl}compiler -o a.o -c a.cc"
exit $failed

#!/usr/bin/env bash
# Installs a built, non-sanitized build directory into a temporary prefix,
# moves the tree elsewhere and checks it as its users would: the files are
# there (and no private header), the headers compile alone, the pkg-config
# files name every library the shared libraries need, and the program of
# tests/install, built against the moved tree through pkg-config and through
# find_package, each linked once as a user links it (pkg-config --libs,
# zuk::zuk) and once with the archives (--static, zuk::zuk_static), lists
# the master-daemon peer's jobs, as the installed tarvo does. A build
# configured without TARVO_SHARED_LIBS installs the archives alone: there
# the plain links take the archives and no shared library of ours.
#   scripts/install_test.sh BUILD_DIR
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)
source "$SRC/scripts/peers.sh"
# What the tree must hold follows from how the build was configured, not
# from what it installed.
shared=$(sed -n 's/^TARVO_SHARED_LIBS:BOOL=//p' "$BUILD/CMakeCache.txt")
# CMake's true constants.
case ${shared^^} in ON | 1 | TRUE | YES | Y) shared=ON ;; esac
if [ "$shared" = ON ]; then
  echo "libraries built: shared and archives"
else
  shared=OFF
  echo "libraries built: archives only"
fi

cmake --install "$BUILD" --prefix "$RUN/staged" >"$RUN/install.log"
mv "$RUN/staged" "$RUN/tree"
TREE=$RUN/tree
pcdir=$(dirname "$(find "$TREE" -name zuk.pc)")
LIBDIR=$(dirname "$pcdir")
echo "installed files:"
(cd "$TREE" && find . ! -type d | sort | sed 's|^\./|  |')

libdir=${LIBDIR#"$TREE"/}
installed=(bin/tarvo include/zo.h include/zuk.h "$libdir"/{libzo.a,libzuk.a}
  "$libdir"/pkgconfig/{zo.pc,zuk.pc} "$libdir"/cmake/zuk/zuk-config{,-version}.cmake)
if [ $shared = ON ]; then
  installed+=("$libdir"/{libzo.so,libzuk.so})
fi
for f in "${installed[@]}"; do
  [ -e "$TREE/$f" ] || fail "$f is not installed"
done
[ "$(ls "$TREE/include")" = "$(printf 'zo.h\nzuk.h')" ] || fail "include/ holds more than zo.h and zuk.h: $(ls "$TREE/include")"
if [ $shared = ON ]; then
  for lib in zo zuk; do
    soname=$(readelf -d "$LIBDIR/lib$lib.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "lib$lib.so.1" ] || fail "lib$lib.so has the soname '$soname'"
    [ -e "$LIBDIR/$soname" ] || fail "$soname is not installed"
  done
  # Interfaces that other programs of the product call, exported by the
  # shared library.
  exported=$(nm -D -C --defined-only "$LIBDIR/libzo.so")
  for fn in dumpAddrinfo; do
    case $exported in *" T $fn("*) ;; *) fail "libzo.so does not export $fn" ;; esac
  done
  binaries=("$TREE/bin/tarvo" "$LIBDIR"/lib{zo,zuk}.so.1)
else
  sofiles=$(find "$LIBDIR" -maxdepth 1 -name '*.so*' -printf '%f ')
  [ -z "$sofiles" ] || fail "a tree of archives holds shared libraries: $sofiles"
  binaries=("$TREE/bin/tarvo")
fi
for f in "${binaries[@]}"; do
  case $(readelf -d "$f") in *RPATH* | *RUNPATH*) fail "$(basename "$f") keeps a run path of the build tree" ;; esac
done

# Each public header compiles on its own, with nothing but the installed
# include directory.
for h in zo.h zuk.h; do
  echo "#include <$h>" | g++ -fsyntax-only -x c++ -I"$TREE/include" - || fail "$h does not compile alone"
done

export PKG_CONFIG_PATH=$pcdir
# What the shared libraries need beyond the C and C++ runtimes is what
# their pkg-config files give a static link.
if [ $shared = ON ]; then
  for lib in zo zuk; do
    want=$(pkg-config --static --libs-only-l "$lib")
    for needed in $(readelf -d "$LIBDIR/lib$lib.so" | sed -n 's/.*(NEEDED).*\[lib\(.*\)\.so.*\]/\1/p'); do
      case $needed in c | m | stdc++ | gcc_s | ld-linux*) continue ;; esac
      case " $want " in *" -l$needed "*) ;; *) fail "lib$lib.so needs lib$needed, which $lib.pc does not name ($want)" ;; esac
    done
  done
fi

# The consumer: pkg-config, plain and static (the archives by name, the
# rest as the private dependencies say); find_package, with zuk::zuk and
# with zuk::zuk_static.
CXX=${CXX:-g++}
src=$SRC/tests/install/consumer.cpp
read -r -a cflags <<<"$(pkg-config --cflags zuk)"
read -r -a plain_libs <<<"$(pkg-config --libs zuk)"
read -r -a static_libs <<<"$(pkg-config --static --libs zuk | sed 's/-lzuk\b/-l:libzuk.a/; s/-lzo\b/-l:libzo.a/')"
"$CXX" -o "$RUN/pkgconfig" "$src" "${cflags[@]}" "${plain_libs[@]}"
"$CXX" -o "$RUN/pkgconfig-static" "$src" "${cflags[@]}" "${static_libs[@]}"
for prog in cmake cmake-static; do
  static=OFF
  [ $prog = cmake-static ] && static=ON
  cmake -S "$SRC/tests/install" -B "$RUN/build-$prog" -DCMAKE_PREFIX_PATH="$TREE" \
    -DZUK_CONSUMER_STATIC=$static >"$RUN/build-$prog.log" 2>&1 &&
    cmake --build "$RUN/build-$prog" >>"$RUN/build-$prog.log" 2>&1 ||
    { cat "$RUN/build-$prog.log" >&2; fail "find_package build ($prog)"; continue; }
  cp "$RUN/build-$prog/consumer" "$RUN/$prog"
done

start_peers "$BUILD" --user alice
export ZOR_ENVDIR=$RUN
for prog in pkgconfig pkgconfig-static cmake cmake-static; do
  bin=$RUN/$prog
  [ -x "$bin" ] || continue
  # The plain links take the shared libraries where the tree has them.
  links=static
  [ $shared = ON ] && [ "${prog%-static}" = "$prog" ] && links=shared
  case $links:$(readelf -d "$bin") in
    shared:*"[libzuk.so.1]"*) ;;
    shared:*) fail "$prog does not load libzuk.so.1" ;;
    static:*"[libzuk.so"* | static:*"[libzo.so"*) fail "$prog loads the shared libraries" ;;
  esac
  # The shared libraries come from the moved tree, whatever the system has.
  if ! LD_LIBRARY_PATH=$LIBDIR "$bin" >"$RUN/$prog.out" 2>"$RUN/$prog.err"; then
    fail "$prog failed: $(cat "$RUN/$prog.err")"
  elif ! diff -u "$SRC/tests/install/expected_jobs.txt" "$RUN/$prog.out"; then
    fail "$prog printed other jobs"
  else
    echo "$prog: $(tail -1 "$RUN/$prog.out")"
  fi
  want_dump="consumer: ai_flags=<2> ai_family=<2> ai_socktype=<1> ai_protocol=<6> ai_addrlen=<16> ai_addr=<127.0.0.1:4242> ai_canonname=<localhost>"
  grep -qF "consumer: Address returned for host localhost" "$RUN/$prog.err" && grep -qF "$want_dump" "$RUN/$prog.err" ||
    fail "$prog did not dump its address-info chain: $(cat "$RUN/$prog.err")"
  if [ $links:$prog = shared:pkgconfig ]; then
    loaded=$(LD_LIBRARY_PATH=$LIBDIR ldd "$bin")
    case $loaded in *"libzuk.so.1 => $LIBDIR/"*) ;; *) fail "$prog takes libzuk.so.1 from elsewhere" ;; esac
  fi
done

# The installed command: the same jobs (its table shows an array element
# by its job number), and the version the packages carry.
"$TREE/bin/tarvo" -a -u all -w >"$RUN/tarvo.out" 2>"$RUN/tarvo.err" || fail "tarvo failed: $(cat "$RUN/tarvo.err")"
if ! diff <(awk 'NR > 1 {print $1, $2, $4, $5}' "$RUN/tarvo.out") \
  <(sed '$d; s/^\([0-9]*\)\[[0-9]*\]/\1/' "$SRC/tests/install/expected_jobs.txt" | awk '{print $1, $2, $4, $5}'); then
  fail "the installed tarvo listed other jobs"
else
  echo "installed tarvo: $(($(wc -l <"$RUN/tarvo.out") - 1)) jobs"
fi
banner=$("$TREE/bin/tarvo" -V 2>&1 | head -1)
case $banner in
  "ZOR $(pkg-config --modversion zuk) "*) echo "installed tarvo -V: $banner" ;;
  *) fail "tarvo -V says '$banner', the tree is version $(pkg-config --modversion zuk)" ;;
esac

[ $failed = 0 ] && echo "install test: passed"
exit $failed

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
#   scripts/install_test.sh BUILD_DIR [OTHER_BUILD_DIR]
# OTHER_BUILD_DIR, a build directory of the other kind, is installed into
# one prefix with BUILD_DIR, once before it and once after it, as a
# reinstall over an earlier configure does: each tree serves the consumers,
# plain and static, as the last install's kind has it.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: install_test.sh BUILD_DIR [OTHER_BUILD_DIR]"
BUILD=$(cd "${1:?$usage}" && pwd)
OTHER=
if [ $# -gt 1 ]; then
  OTHER=$(cd "$2" && pwd)
fi
# What a tree must hold follows from how its build was configured, not
# from what it installed.
shared_libs() {
  local v
  v=$(sed -n 's/^TARVO_SHARED_LIBS:BOOL=//p' "$1/CMakeCache.txt")
  # CMake's true constants.
  case ${v^^} in ON | 1 | TRUE | YES | Y) echo ON ;; *) echo OFF ;; esac
}
kind() {
  case $1 in ON) echo "shared and archives" ;; *) echo "archives only" ;; esac
}
shared=$(shared_libs "$BUILD")
echo "libraries built: $(kind $shared)"
if [ -n "$OTHER" ] && [ "$(shared_libs "$OTHER")" = $shared ]; then
  echo "install_test.sh: $OTHER is not of the other kind ($(kind $shared) as $BUILD)" >&2
  exit 2
fi
source "$SRC/scripts/peers.sh"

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
#   build_consumers TREE DIR: the four programs in DIR
CXX=${CXX:-g++}
build_consumers() {
  local tree=$1 dir=$2 src=$SRC/tests/install prog static
  local -a cflags plain_libs static_libs
  local -x PKG_CONFIG_PATH
  PKG_CONFIG_PATH=$(dirname "$(find "$tree" -name zuk.pc)")
  mkdir -p "$dir"
  read -r -a cflags <<<"$(pkg-config --cflags zuk)"
  read -r -a plain_libs <<<"$(pkg-config --libs zuk)"
  read -r -a static_libs <<<"$(pkg-config --static --libs zuk | sed 's/-lzuk\b/-l:libzuk.a/; s/-lzo\b/-l:libzo.a/')"
  "$CXX" -o "$dir/pkgconfig" "$src/consumer.cpp" "${cflags[@]}" "${plain_libs[@]}"
  "$CXX" -o "$dir/pkgconfig-static" "$src/consumer.cpp" "${cflags[@]}" "${static_libs[@]}"
  for prog in cmake cmake-static; do
    static=OFF
    [ $prog = cmake-static ] && static=ON
    cmake -S "$src" -B "$dir/build-$prog" -DCMAKE_PREFIX_PATH="$tree" \
      -DZUK_CONSUMER_STATIC=$static >"$dir/build-$prog.log" 2>&1 &&
      cmake --build "$dir/build-$prog" >>"$dir/build-$prog.log" 2>&1 ||
      { cat "$dir/build-$prog.log" >&2; fail "find_package build ($prog)"; continue; }
    cp "$dir/build-$prog/consumer" "$dir/$prog"
  done
}

# run_consumers DIR LIBDIR SHARED: each program of DIR lists the peer's
# jobs, with the shared libraries of LIBDIR where its links took them: the
# plain links do where SHARED is ON.
run_consumers() {
  local dir=$1 libdir=$2 shared=$3 prog bin links loaded label want_dump
  label=${dir#"$RUN"}
  label=${label#/}
  label=${label:+$label/}
  for prog in pkgconfig pkgconfig-static cmake cmake-static; do
    bin=$dir/$prog
    [ -x "$bin" ] || continue
    links=static
    [ $shared = ON ] && [ "${prog%-static}" = "$prog" ] && links=shared
    case $links:$(readelf -d "$bin") in
      shared:*"[libzuk.so.1]"*) ;;
      shared:*) fail "$label$prog does not load libzuk.so.1" ;;
      static:*"[libzuk.so"* | static:*"[libzo.so"*) fail "$label$prog loads the shared libraries" ;;
    esac
    # The shared libraries come from the tree, whatever the system has.
    if ! LD_LIBRARY_PATH=$libdir "$bin" >"$bin.out" 2>"$bin.err"; then
      fail "$label$prog failed: $(cat "$bin.err")"
    elif ! diff -u "$SRC/tests/install/expected_jobs.txt" "$bin.out"; then
      fail "$label$prog printed other jobs"
    else
      echo "$label$prog: $(tail -1 "$bin.out")"
    fi
    want_dump="consumer: ai_flags=<2> ai_family=<2> ai_socktype=<1> ai_protocol=<6> ai_addrlen=<16> ai_addr=<127.0.0.1:4242> ai_canonname=<localhost>"
    grep -qF "consumer: Address returned for host localhost" "$bin.err" && grep -qF "$want_dump" "$bin.err" ||
      fail "$label$prog did not dump its address-info chain: $(cat "$bin.err")"
    if [ $links:$prog = shared:pkgconfig ]; then
      loaded=$(LD_LIBRARY_PATH=$libdir ldd "$bin")
      case $loaded in *"libzuk.so.1 => $libdir/"*) ;; *) fail "$label$prog takes libzuk.so.1 from elsewhere" ;; esac
    fi
  done
}

build_consumers "$TREE" "$RUN"
start_peers "$BUILD" --user alice
export ZOR_ENVDIR=$RUN
run_consumers "$RUN" "$LIBDIR" $shared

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

# One prefix, the two kinds installed one after the other, in either order:
# the last install's kind is what the tree serves. The earlier one leaves
# its files behind, which the consumers must not take: the shared
# libraries' targets files and their link names.
if [ -n "$OTHER" ]; then
  for order in over under; do
    first=$OTHER last=$BUILD
    [ $order = under ] && first=$BUILD last=$OTHER
    tree=$RUN/$order
    cmake --install "$first" --prefix "$tree/prefix" >"$tree.log"
    # The earlier install is older than the files of the last, as an
    # earlier install is: cmake --install keeps any file whose time is
    # within a second of its new one, whatever either holds, and the two
    # builds may have been made side by side.
    find "$tree/prefix" -exec touch -h -d @946684800 {} +
    cmake --install "$last" --prefix "$tree/prefix" >>"$tree.log"
    echo "$order: $(kind "$(shared_libs "$first")") installed, then $(kind "$(shared_libs "$last")")"
    build_consumers "$tree/prefix" "$tree"
    treelib=$(dirname "$(dirname "$(find "$tree/prefix" -name zuk.pc)")")
    run_consumers "$tree" "$treelib" "$(shared_libs "$last")"
  done
fi

[ $failed = 0 ] && echo "install test: passed"
exit $failed

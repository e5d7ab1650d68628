#!/usr/bin/env bash
# Makes the Debian packages of a built, non-sanitized build directory with
# cpack and checks them: between them they hold exactly what
# `cmake --install` installs, the runtime package holds the shared libraries
# and nothing else, the command's package the command, and each package
# depends on the package of every library its binaries load. With --chroot
# it then installs them with dpkg on a clean Debian 12 made by debootstrap
# (needs root and Debian's mirror; apt-get brings their dependencies) and
# runs the packaged tarvo there: -V, and a query of the master-daemon peer
# through the /etc/zor.conf it finds by default.
#   scripts/package_test.sh BUILD_DIR [--chroot]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: package_test.sh BUILD_DIR [--chroot]}" && pwd)
CHROOT_CHECK=${2:-}
source "$SRC/scripts/peers.sh"

(cd "$RUN" && cpack --config "$BUILD/CPackConfig.cmake" -B "$RUN/cpack" >"$RUN/cpack.log" 2>&1) ||
  { cat "$RUN/cpack.log" >&2; exit 1; }
mapfile -t debs < <(ls "$RUN"/cpack/*.deb)
version=$(dpkg-deb -f "${debs[0]}" Version)

# The packages' files: path (under /usr) and package, one a line.
for deb in "${debs[@]}"; do
  pkg=$(dpkg-deb -f "$deb" Package)
  echo "$pkg $(stat -c %s "$deb") bytes: Depends: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -c "$deb" | awk -v pkg="$pkg" '$1 !~ /^d/ {sub(/^\./, "", $6); print $6, pkg}'
done >"$RUN/files"
grep ' bytes: ' "$RUN/files"
sed -i '/ bytes: /d' "$RUN/files"
names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
[ "$names" = "libzuk-dev libzuk1 tarvo " ] || fail "packages made: $names"

cmake --install "$BUILD" --prefix "$RUN/tree/usr" >/dev/null
diff <(cd "$RUN/tree" && find . ! -type d | sed 's/^\.//' | sort) <(awk '{print $1}' "$RUN/files" | sort) ||
  fail "the packages do not hold what cmake --install installs"
[ "$(awk '$2 == "tarvo" {print $1}' "$RUN/files")" = /usr/bin/tarvo ] || fail "the command's package holds other files"
runtime=$(awk '$2 == "libzuk1" {print $1}' "$RUN/files" | sort | tr '\n' ' ')
case $runtime in */libzo.so.1\ */libzo.so.1.0.0\ */libzuk.so.1\ */libzuk.so.1.0.0\ ) ;;
  *) fail "the runtime package holds: $runtime" ;; esac
misplaced=$(awk '$2 != "libzuk-dev" && $1 ~ /\.(a|pc|h|cmake|so)$/' "$RUN/files")
[ -z "$misplaced" ] || fail "development files outside libzuk-dev: $misplaced"

# Every library that a packaged binary loads comes from a package that its
# package depends on (or from the package itself).
multiarch=$(gcc -print-multiarch)
for deb in "${debs[@]}"; do
  pkg=$(dpkg-deb -f "$deb" Package)
  depends=" $(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/,/ /g') "
  mkdir -p "$RUN/x/$pkg"
  dpkg-deb -x "$deb" "$RUN/x/$pkg"
  for f in $(find "$RUN/x/$pkg" -type f); do
    readelf -h "$f" >/dev/null 2>&1 || continue
    for soname in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      [ -e "$RUN/x/$pkg/usr/lib/$multiarch/$soname" ] && continue
      from=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | awk -F: '$1 !~ /-dev$/ {print $1; exit}' || true)
      case $depends in *" $from "*) ;; *) fail "$pkg: ${f##*/} loads $soname of ${from:-no package}, not in Depends:$depends" ;; esac
    done
  done
done
# Installed under /usr, the pkg-config files name /usr itself.
for pc in zo zuk; do
  prefix=$(PKG_CONFIG_PATH=$RUN/x/libzuk-dev/usr/lib/$multiarch/pkgconfig pkg-config --variable=prefix $pc)
  [ "$prefix" = /usr ] || fail "the packaged $pc.pc names the prefix $prefix"
done
dev_depends=$(dpkg-deb -f "$RUN"/cpack/libzuk-dev_*.deb Depends)
case $dev_depends in *"libzuk1 (= $version)"*) ;; *) fail "libzuk-dev does not depend on libzuk1 $version: $dev_depends" ;; esac

if [ "$CHROOT_CHECK" = --chroot ]; then
  root=$RUN/root
  start=$SECONDS
  debootstrap --variant=minbase bookworm "$root" >"$RUN/debootstrap.log" 2>&1 ||
    { tail -20 "$RUN/debootstrap.log" >&2; exit 1; }
  echo "clean Debian 12 made in $((SECONDS - start)) s"
  cp "${debs[@]}" "$root/tmp/"
  # dpkg leaves the packages unconfigured for want of their dependencies,
  # which apt-get then brings.
  chroot "$root" sh -c 'dpkg -i /tmp/*.deb' >"$RUN/dpkg.log" 2>&1 || true
  chroot "$root" sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get -f install -y -q --no-install-recommends' \
    >"$RUN/apt.log" 2>&1 || { tail -20 "$RUN/dpkg.log" "$RUN/apt.log" >&2; exit 1; }
  for pkg in tarvo libzuk1 libzuk-dev; do
    [ "$(chroot "$root" dpkg-query -W -f='${Status}' $pkg)" = "install ok installed" ] || fail "$pkg is not installed"
  done
  banner=$(chroot "$root" tarvo -V 2>&1) || fail "tarvo -V: $banner"
  echo "chroot tarvo -V: $(head -1 <<<"$banner")"
  case $banner in "ZOR ${version%-*} "*"binary type: "*) ;; *) fail "tarvo -V printed: $banner" ;; esac
  start_peers "$BUILD" --user alice
  mkdir -p "$root/run/zor"
  sed "s|$RUN|/run/zor|g" "$RUN/zor.conf" >"$root/etc/zor.conf"
  if chroot "$root" env -u ZOR_ENVDIR tarvo -a -u all -w >"$RUN/tarvo.out" 2>&1; then
    echo "chroot tarvo -a -u all -w: $(($(wc -l <"$RUN/tarvo.out") - 1)) jobs"
    [ "$(wc -l <"$RUN/tarvo.out")" = 37 ] || fail "the packaged tarvo listed: $(cat "$RUN/tarvo.out")"
  else
    fail "the packaged tarvo failed: $(cat "$RUN/tarvo.out")"
  fi
  echo "package check on a clean Debian 12: $((SECONDS - start)) s"
fi

[ $failed = 0 ] && echo "package test: passed"
exit $failed

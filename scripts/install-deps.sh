#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent: runs apt-get only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  dpkg-dev file debootstrap
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtirpc-dev libnsl-dev libcurl4-openssl-dev libjson-c-dev libcjson-dev zlib1g-dev
  libkrb5-dev krb5-kdc krb5-admin-server krb5-user
  byacc clang libclang-rt-14-dev
  python3 openssl coreutils util-linux iproute2 procps tzdata xxd valgrind
  openssh-client openssh-server locales tcsh
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Packages that ship a service (the secure-shell server the tests start on
# their own port) must not start it on the machine.
POLICY=/usr/sbin/policy-rc.d
if [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 755 "$POLICY"
  trap '$SUDO rm -f "$POLICY"' EXIT
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

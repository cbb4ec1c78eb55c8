#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with (python3 for the
# screenshot script and the reference-document script in reports/, clang-format for
# scripts/check-format.sh, libc6-dbg for the C library's function names in ThreadSanitizer's
# reports, which tests/tsan-qt.supp's entry for its time-zone code needs; openbox, xdotool and
# x11-utils for the operator roads on a virtual display, scripts/operator-roads.sh).
# Idempotent: packages already installed are skipped; nothing is done when all are present.
set -euo pipefail

PACKAGES=(
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libqcustomplot-dev nlohmann-json3-dev libcxx-serial-dev pandoc
  cmake make ninja-build g++ pkg-config fonts-dejavu-core clang-format
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox python3 libc6-dbg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

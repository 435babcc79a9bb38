#!/usr/bin/env bash
# Runs a command in a D-Bus session of its own with an unlocked GNOME keyring whose files lie in a
# throwaway home folder: the tests of kept passwords never touch the user's own keyring.
# Usage: with-test-keyring.sh command [arguments...]
set -euo pipefail
if [ -z "${VELDMARK_TEST_KEYRING:-}" ]; then
  export VELDMARK_TEST_KEYRING=1
  exec dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d /tmp/veldmark-keyring.XXXXXX)
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Unlocking with a password makes the "login" keyring, which becomes the default one.
eval "$(printf 'veldmark-test' | gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"
# Wait (at most 10 s) until the keyring answers on the bus.
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
      org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q collection/login; then
    break
  fi
  sleep 0.1
done
status=0
"$@" || status=$?
# The daemon ends with the session bus.
rm -rf "$home"
exit "$status"

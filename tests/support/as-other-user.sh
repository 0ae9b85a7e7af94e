#!/bin/bash
# Runs a test executable again as a user other than root: root reads the files under /proc of
# every process, so what a job's processes hide from their own user shows only this way.
#
#   as-other-user.sh BUILD_TREE TEST_EXECUTABLE [ARGUMENT...]
#
# The user gets a home and a temporary folder of its own. Where the build tree lies below a
# folder that the user cannot enter (a clone in a 0700 home), the test runs in a mount namespace
# of its own in which that folder is replaced by one that holds only the build tree, at its own
# path, so that the paths built into the tests hold. Ends with 77 (skipped) where it cannot run:
# not root, no free user id, no mount namespace to be had.
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: only root can run a test as another user"
    exit 77
fi
tree=$(realpath "$1")
executable=$(realpath "$2")
shift 2

uid=""
for id in $(seq 47000 47999); do
    if ! getent passwd "$id" >/dev/null && ! getent group "$id" >/dev/null; then
        uid=$id
        break
    fi
done
if [ -z "$uid" ]; then
    echo "skipped: no free user id"
    exit 77
fi

as_user() {
    setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"
}

work=$(mktemp -d /tmp/korvex-other-user.XXXXXX)
cleanup() {
    # The build tree is mounted below the work folder inside the namespace only; should it show
    # here, the folder is left alone rather than emptied through the mount.
    if [ ! -d "$work/tree" ] || rmdir "$work/tree"; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT
chmod 0755 "$work"
mkdir "$work/home" "$work/tmp"
chown "$uid:$uid" "$work/home" "$work/tmp"

export HOME="$work/home" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CONFIG_DIRS="$work/home/etc-xdg"
unset XDG_RUNTIME_DIR

echo "running $executable as user $uid"
if as_user test -x "$executable"; then
    status=0
    as_user "$executable" "$@" || status=$?
    exit "$status"
fi

# The first folder on the way to the build tree that the user cannot enter.
blocked=""
path=""
IFS=/ read -ra parts <<<"${tree#/}"
for part in "${parts[@]}"; do
    path="$path/$part"
    if ! as_user test -x "$path"; then
        blocked=$path
        break
    fi
done
if [ -z "$blocked" ]; then
    echo "user $uid cannot run $executable"
    exit 1
fi
echo "user $uid cannot enter $blocked: the build tree is mounted where it can"
mkdir "$work/tree"
export KORVEX_REACH_TREE="$tree" KORVEX_REACH_BLOCKED="$blocked" KORVEX_REACH_WORK="$work"
export KORVEX_REACH_UID="$uid" KORVEX_REACH_EXECUTABLE="$executable"
status=0
unshare --mount --propagation private bash -c '
    set -e
    mount --bind "$KORVEX_REACH_TREE" "$KORVEX_REACH_WORK/tree"
    mount -t tmpfs -o mode=0755 korvex-reach "$KORVEX_REACH_BLOCKED"
    mkdir -p "$KORVEX_REACH_TREE"
    mount --bind "$KORVEX_REACH_WORK/tree" "$KORVEX_REACH_TREE"
    umount "$KORVEX_REACH_WORK/tree"
    exec setpriv --reuid="$KORVEX_REACH_UID" --regid="$KORVEX_REACH_UID" --clear-groups \
        "$KORVEX_REACH_EXECUTABLE" "$@"' korvex-reach "$@" || status=$?
if [ "$status" -eq 32 ] || ! unshare --mount true 2>/dev/null; then
    echo "skipped: no mount namespace to make the build tree reachable"
    exit 77
fi
exit "$status"

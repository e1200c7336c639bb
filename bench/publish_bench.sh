#!/usr/bin/env bash
# Publishing a 2,000-file shop (1,000 pages, 1,000 pictures) over SFTP to an OpenSSH server on
# 127.0.0.1, the first time and again with one page changed, each against
# `rsync --checksum -e ssh` of the same tree to a folder of its own in the same run.
# Run: bench/publish_bench.sh build/cli/trolvane-cli
set -euo pipefail

cli=$(realpath "${1:-build/cli/trolvane-cli}")
work=$(mktemp -d /tmp/trolvane-publish-bench.XXXXXX)
sshd_pid=
cleanup() { [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p /run/sshd "$work/sshd" "$work/shop/pics" "$work/published" "$work/rsynced"
ssh-keygen -q -t ed25519 -N '' -f "$work/sshd/hostkey"
ssh-keygen -q -t ed25519 -N '' -f "$work/sshd/client"
cp "$work/sshd/client.pub" "$work/sshd/authorized_keys"
cat >"$work/sshd/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/sshd/hostkey
AuthorizedKeysFile $work/sshd/authorized_keys
PidFile $work/sshd/sshd.pid
StrictModes no
UsePAM no
PermitRootLogin yes
Subsystem sftp internal-sftp
CONF
/usr/sbin/sshd -D -e -f "$work/sshd/sshd_config" 2>"$work/sshd/log" &
sshd_pid=$!
for _ in $(seq 100); do (echo >/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.05; done
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/sshd/hostkey.pub")" >"$work/known_hosts"

# The shop: pages of about 4 KB, pictures of about 20 KB.
python3 - "$work/shop" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(1000):
    with open(f"{root}/page{i:04}.html", "w") as f:
        f.write(f"<html><body><h1>Product {i}</h1>\n" + "<p>Text of the product.</p>\n" * 160 +
                f'<img src="pics/p{i:04}.jpg"></body></html>\n')
    with open(f"{root}/pics/p{i:04}.jpg", "wb") as f:
        f.write(os.urandom(20000))
PY

user=$(id -un)
export XDG_DATA_HOME="$work/data"
publish() {
  "$cli" --settings "$work/none.ini" publish "$work/shop" \
    --pages-to "sftp://$user@127.0.0.1:$port$work/published" \
    --identity "$work/sshd/client" --known-hosts "$work/known_hosts" >/dev/null
}
sync() {
  rsync -a --checksum -e "ssh -p $port -i $work/sshd/client -o UserKnownHostsFile=$work/known_hosts -o BatchMode=yes" \
    "$work/shop/" "$user@127.0.0.1:$work/rsynced/"
}
seconds() { local start=$EPOCHREALTIME; "$@"; python3 -c "print($EPOCHREALTIME - $start)"; }
ratio() { python3 -c "print($1 / $2)"; }

first_publish=$(seconds publish)
first_rsync=$(seconds sync)
echo "<p>Changed.</p>" >>"$work/shop/page0500.html"
again_publish=$(seconds publish)
again_rsync=$(seconds sync)

cmp -s "$work/shop/page0500.html" "$work/published/page0500.html" || { echo "not published"; exit 1; }
printf '%-22s %10s %10s %8s\n' "2,000 files over SFTP" "publish s" "rsync s" "ratio"
printf '%-22s %10.2f %10.2f %8.2f\n' "first time" "$first_publish" "$first_rsync" \
  "$(ratio "$first_publish" "$first_rsync")"
printf '%-22s %10.2f %10.2f %8.2f\n' "one file changed" "$again_publish" "$again_rsync" \
  "$(ratio "$again_publish" "$again_rsync")"

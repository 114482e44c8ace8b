# shellcheck shell=bash
# Sourced by the scripts that build a throw-away Debian root: where its
# archive comes from, and how it goes away again.

# Prints "URI SUITE" for every enabled binary entry of the apt sources below
# APT_DIR (default /etc/apt): deb822 stanzas of sources.list.d/*.sources
# first, then one-line entries.
debian_root_apt_entries() {
  local apt_dir=${1:-/etc/apt} file
  local deb822=() oneline=()
  for file in "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$file" ] && deb822+=("$file")
  done
  for file in "$apt_dir"/sources.list "$apt_dir"/sources.list.d/*.list; do
    [ -f "$file" ] && oneline+=("$file")
  done
  if [ ${#deb822[@]} -gt 0 ]; then
    awk '
      function flush(  n, m, i, j, u, s) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) !~ /^(no|false)/) {
          n = split(uris, u); m = split(suites, s)
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j]
        }
        types = uris = suites = enabled = field = ""
      }
      FNR == 1 { flush() }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ {  # a continuation line of a multi-line field
        if (field == "uris") uris = uris " " $0
        if (field == "suites") suites = suites " " $0
        next
      }
      {
        field = tolower($0); sub(/:.*/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        if (field == "uris") uris = value
        if (field == "suites") suites = value
        if (field == "enabled") enabled = value
      }
      END { flush() }' "${deb822[@]}"
  fi
  if [ ${#oneline[@]} -gt 0 ]; then
    awk '$1 == "deb" {
      line = $0; sub(/#.*/, "", line); gsub(/\[[^\]]*\]/, " ", line)
      if (split(line, f) >= 3) print f[2], f[3]
    }' "${oneline[@]}"
  fi
}

# Prints the Debian archive to debootstrap SUITE from, without a trailing
# slash: the first entry of that suite, else the first that is no security
# archive (a mirror serves every suite). Fails when there is none.
debian_root_archive() {
  local suite=$1 apt_dir=${2:-/etc/apt} archive
  archive=$(debian_root_apt_entries "$apt_dir" | awk -v suite="$suite" '
    $1 ~ /security/ || $2 ~ /(-security|\/updates)$/ { next }
    $2 == suite { print $1; found = 1; exit }
    fallback == "" { fallback = $1 }
    END { if (!found && fallback != "") print fallback }')
  [ -n "$archive" ] || return 1
  printf '%s\n' "${archive%/}"
}

# The mount points strictly below ROOT, deepest first.
debian_root_mounts() {
  awk -v root="$1/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r
}

# Kills every process whose root is ROOT, until none is left (or 5 s passed).
debian_root_end_processes() {
  local root=$1 proc left
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=0
    for proc in /proc/[0-9]*; do
      if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
        kill -KILL "${proc#/proc/}" 2>/dev/null || true
        left=1
      fi
    done
    [ "$left" -eq 0 ] && return 0
    sleep 0.5
  done
}

# Ends what runs in ROOT, unmounts all below it, deepest first, and removes
# DIR (default ROOT, which it must hold) -- unless a mount is left, which
# could lead rm into the host's files: then DIR stays and it fails. Works
# whether or not the caller has errexit on.
debian_root_release() {
  local root dir=${2:-$1} mounts mount
  root=$(readlink -f "$1") || return 1  # /proc and the mount table show it resolved
  debian_root_end_processes "$root"
  mapfile -t mounts < <(debian_root_mounts "$root")
  for mount in "${mounts[@]}"; do
    umount "$mount" 2>/dev/null || umount -l "$mount" || true
  done
  if [ -n "$(debian_root_mounts "$root")" ]; then
    echo "== still mounted below $root: left $dir in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

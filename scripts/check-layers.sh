#!/bin/sh
# Holds the code to its floors: reads every #include in engine/, game/ and app/ and fails,
# naming the include lines at fault, when
#   - a folder includes from a folder above it (the order is scripts/layers.txt), or the folders
#     of engine/ or of game/ include each other around a loop (the loop is printed),
#   - engine/ includes from game/ or app/, or game/ from app/,
#   - a library's headers are included outside the folder that wraps it: Box2D only in
#     engine/physics/, SDL only in engine/render/sdl/, engine/audio/sdl/ and app/window_game.cpp, the JSON library
#     only in engine/sceneio/.
#
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the checkout, by default the one holding this
# script; its scripts/layers.txt is used)
set -eu

root=${1:-"$(dirname "$0")/.."}
cd "$root"
order=scripts/layers.txt
[ -f "$order" ] || { echo "check-layers: $order is missing" >&2; exit 2; }

# Where each library may be included: path prefixes, separated by spaces. The sound card
# backend (SDL_mixer) sits with SDL.
box2d_home="engine/physics/"
sdl_home="engine/render/sdl/ engine/audio/sdl/ app/window_game.cpp"
nlohmann_home="engine/sceneio/"

dirs=
for d in engine game app; do [ -d "$d" ] && dirs="$dirs $d"; done
[ -n "$dirs" ] || { echo "check-layers: no engine/, game/ or app/ under $root" >&2; exit 2; }

# shellcheck disable=SC2086
find $dirs -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' -o -name '*.inl' \) |
  LC_ALL=C sort |
  xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null |
  awk -v order="$order" \
      -v box2d_home="$box2d_home" -v sdl_home="$sdl_home" -v nlohmann_home="$nlohmann_home" '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }

# The folder a path belongs to: engine/<name> or game/<name>, a three-part folder that is a
# floor of its own, "engine" or "game" for a file directly in them, and "app" for all of app/.
function folder_of(path,    n, p, three) {
    n = split(path, p, "/")
    if (p[1] == "app") return "app"
    if (n <= 2) return p[1]
    if (n >= 4) {
        three = p[1] "/" p[2] "/" p[3]
        if (three in rank) return three
    }
    return p[1] "/" p[2]
}
function tree_of(folder) { sub(/\/.*/, "", folder); return folder }

function at_home(file, homes,    n, h, i) {
    n = split(homes, h, " ")
    for (i = 1; i <= n; i++)
        if (file == h[i] || index(file, h[i]) == 1 && substr(h[i], length(h[i])) == "/") return 1
    return 0
}

function fail(message, lines) {
    print "check-layers: " message
    if (lines != "") print lines
    errors++
}

# The first include line of an edge, for a loop'"'"'s listing.
function first_line(key,    s) {
    s = edge_lines[key]
    sub(/\n.*/, "", s)
    return s
}

function visit(u,    n, vs, i, v) {
    color[u] = 1
    stack[++depth] = u
    n = split(adj[u], vs, " ")
    for (i = 1; i <= n; i++) {
        v = vs[i]
        if (color[v] == 1) report_loop(v)
        else if (color[v] == 0) visit(v)
    }
    depth--
    color[u] = 2
}

function report_loop(v,    i, start, path, lines, a, b) {
    for (i = depth; i >= 1; i--)
        if (stack[i] == v) { start = i; break }
    path = ""
    lines = ""
    for (i = start; i <= depth; i++) {
        a = stack[i]
        b = i < depth ? stack[i + 1] : v
        path = path a " -> "
        lines = lines (lines == "" ? "" : "\n") first_line(a SUBSEP b)
    }
    fail("a loop of folders: " path v, lines)
}

FILENAME == order {
    line = $0
    sub(/#.*/, "", line)
    line = trim(line)
    if (line != "") rank[line] = ++floors
    next
}

{
    # file:line:text, as grep writes it
    file = $0
    sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    lineno = rest
    sub(/:.*/, "", lineno)
    text = trim(substr(rest, length(lineno) + 2))
    where = "  " file ":" lineno ": " text
    inc = text
    sub(/^#[ \t]*include[ \t]*[<"]/, "", inc)
    sub(/[>"].*/, "", inc)
    ++includes

    lib = ""
    if (inc ~ /^box2d\//) { lib = "box2d"; homes = box2d_home }
    else if (inc ~ /^SDL2?\// || inc ~ /^SDL[A-Za-z0-9_]*\.h$/) { lib = "SDL"; homes = sdl_home }
    else if (inc ~ /^nlohmann\//) { lib = "nlohmann"; homes = nlohmann_home }
    if (lib != "") {
        if (at_home(file, homes)) next
        fail(lib " belongs in " homes " only:", where)
        next
    }

    if (inc !~ /^(engine|game|app)\//) next
    src = folder_of(file)
    dst = folder_of(inc)
    if (src == dst) next
    key = src SUBSEP dst
    if (!(key in edge_lines)) { edge_from[++edges] = src; edge_to[edges] = dst; edge_lines[key] = where }
    else edge_lines[key] = edge_lines[key] "\n" where
}

END {
    for (e = 1; e <= edges; e++) {
        src = edge_from[e]
        dst = edge_to[e]
        key = src SUBSEP dst
        st = tree_of(src)
        dt = tree_of(dst)
        if (st == "app") continue
        if (st == "engine" && dt != "engine") { fail("engine/ includes from " dt "/:", edge_lines[key]); continue }
        if (st == "game" && dt == "app") { fail("game/ includes from app/:", edge_lines[key]); continue }
        if (st != dt) continue  # game/ on engine/: downward
        for (k = 0; k < 2; k++) {
            f = k ? dst : src
            if (!(f in rank) && !(f in unplaced)) {
                unplaced[f] = 1
                fail(f " has no floor: give it its line in " order, "")
            }
        }
        adj[src] = adj[src] " " dst
        nodes[src] = 1
        nodes[dst] = 1
        if (src in rank && dst in rank && rank[src] < rank[dst])
            fail(src " includes from " dst ", a floor above it:", edge_lines[key])
    }

    # Loops, searched from each folder in turn (in name order, for the same report every run).
    n = 0
    for (f in nodes) names[++n] = f
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && names[j - 1] > names[j]; j--) { t = names[j]; names[j] = names[j - 1]; names[j - 1] = t }
    for (i = 1; i <= n; i++)
        if (color[names[i]] == 0) visit(names[i])

    if (errors) {
        print "check-layers: " errors " fault(s); the floors are in " order
        exit 1
    }
    print "check-layers: " includes " includes, every one pointing down"
}' "$order" -

#!/usr/bin/env bash
# Builds the libraries the game links (SDL2, SDL2_ttf, SDL2_image, FreeType, Box2D, OpenSSL,
# libogg and libvorbis) for WebAssembly, from Debian's own source packages, into a prefix outside the source tree.
# Each library is built once: a finished one leaves a stamp and is skipped the next time.
#
#   scripts/web/build-deps.sh PREFIX
#
# Emscripten's own ports would download their sources; Debian's source packages come through
# apt from the archive this machine already installs from.
set -euo pipefail

prefix=${1:?usage: build-deps.sh PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
src="$prefix/src"
mkdir -p "$src"
jobs=${LODESTONE_JOBS:-$(nproc 2>/dev/null || echo 2)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# A deb-src entry for every deb entry of the machine's own sources, so that `apt-get source`
# fetches from the same archive.
ensure_deb_src() {
    local list=/etc/apt/sources.list.d/lodestone-src.sources
    [ -f "$list" ] && return 0
    local tmp
    tmp=$(mktemp)
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -n 's/^Types: deb$/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources >"$tmp"
    fi
    if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
        if [ -s "$tmp.list" ]; then $sudo cp "$tmp.list" /etc/apt/sources.list.d/lodestone-src.list; fi
        rm -f "$tmp.list"
    fi
    if [ -s "$tmp" ]; then $sudo cp "$tmp" "$list"; else $sudo touch "$list"; fi
    rm -f "$tmp"
    $sudo apt-get update -qq
}

# Unpacks Debian source package $1 under $src and prints the folder it made.
fetch() {
    local pkg=$1
    local dir
    dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    if [ -z "$dir" ]; then
        ensure_deb_src
        # The newest version first; an archive may list a version whose files it no longer has.
        local v got=""
        for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -urV); do
            if (cd "$src" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
                got=1
                break
            fi
        done
        [ -n "$got" ] || {
            echo "build-deps: cannot fetch the source of $pkg" >&2
            exit 1
        }
        dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    fi
    echo "$dir"
}

stamp() { [ -f "$prefix/.built-$1" ]; }
done_() { touch "$prefix/.built-$1"; echo "build-deps: $1 built"; }

cmake_lib() {  # NAME SRC-DIR [cmake options...]
    local name=$1 dir=$2
    shift 2
    rm -rf "$src/build-$name"
    emcmake cmake -S "$dir" -B "$src/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$src/build-$name.log" 2>&1
    cmake --build "$src/build-$name" -j "$jobs" >>"$src/build-$name.log" 2>&1
    cmake --install "$src/build-$name" >>"$src/build-$name.log" 2>&1
}

# A failed step shows the end of its log.
trap 'st=$?; [ $st -ne 0 ] && for f in "$src"/build-*.log; do [ "$f" -nt "$prefix" ] && tail -30 "$f"; done; exit $st' EXIT

if ! stamp sdl2; then
    d=$(fetch libsdl2)
    cmake_lib sdl2 "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
    done_ sdl2
fi
# FreeType with the modules a TrueType font needs and no others (the game draws one TrueType
# font): a copy of its sources with a shorter module list.
if ! stamp freetype-truetype; then
    d=$(fetch freetype)
    rm -rf "$src/freetype-truetype" && cp -a "$d" "$src/freetype-truetype"
    d="$src/freetype-truetype"
    cat >"$d/include/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
    cmake_lib freetype "$d" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    done_ freetype-truetype
fi
if ! stamp sdl2_ttf; then
    d=$(fetch libsdl2-ttf)
    cmake_lib sdl2_ttf "$d" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2"
    done_ sdl2_ttf
fi
# The picture library reads and writes PNG only: the game's pictures are all PNG.
if ! stamp sdl2_image-png; then
    d=$(fetch libsdl2-image)
    cmake_lib sdl2_image "$d" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
        -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
        -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
        -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
        -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
    done_ sdl2_image-png
fi
if ! stamp box2d; then
    d=$(fetch box2d)
    cmake_lib box2d "$d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
    done_ box2d
fi
# Only what the save file needs of OpenSSL (PBKDF2 over HMAC-SHA1 and AES-CBC, through the
# default provider): every other cipher, digest, key type and protocol is left out, and so are
# the error strings. (The stamp's name changed with that: an older, fuller build is rebuilt.)
if ! stamp openssl-lean; then
    d=$(fetch openssl)
    rm -rf "$src/build-openssl" && cp -a "$d" "$src/build-openssl"
    (
        cd "$src/build-openssl"
        # The compilers named plainly: through emconfigure the build would prefix them twice.
        CC=emcc CXX=em++ AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared \
            no-sock no-dso no-engine no-afalgeng no-ui-console no-tests no-bulk no-err no-autoerrinit \
            no-deprecated no-gost no-ec2m no-scrypt no-legacy no-ssl no-tls no-dtls \
            --prefix="$prefix" --libdir=lib
        make -j "$jobs" build_libs
        make install_dev
    ) >"$src/build-openssl.log" 2>&1
    done_ openssl-lean
fi
# The sound files' decoder: libogg, then libvorbis (with vorbisfile) over it.
if ! stamp ogg; then
    d=$(fetch libogg)
    # Its configure step would learn the sizes of its types by running test programs, which
    # cannot run here; WebAssembly's are given instead.
    sizes=()
    for t in INT16:2 UINT16:2 U_INT16:2 SHORT:2 INT32:4 UINT32:4 U_INT32:4 INT:4 LONG:4 INT64:8 LONG_LONG:8; do
        sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t##*:}")
    done
    cmake_lib ogg "$d" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}"
    done_ ogg
fi
if ! stamp vorbis; then
    d=$(fetch libvorbis)
    cmake_lib vorbis "$d" -DOgg_DIR="$prefix/lib/cmake/Ogg" -DBUILD_TESTING=OFF
    done_ vorbis
fi
# The header-only libraries come from the system's own packages. Only their folders are linked
# in: the whole of the system's include folder would put its C library before the web one.
mkdir -p "$prefix/include/system-headers"
for h in nlohmann glm fmt CLI; do
    ln -sfn "/usr/include/$h" "$prefix/include/system-headers/$h"
done

# Sourced by scripts/run.sh and scripts/test.sh: a compiler cache, where there
# is one (scripts/packages.txt installs it), makes a build cheap when the sources
# did not change, also in another clone of the same sources. Each variable may
# be set before to another value.
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
    # Object files from another checkout of the same sources are reused too.
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
    # The precompiled headers (DOZ_PCH) are cached too: their files carry no
    # macro or time stamp the objects depend on.
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
fi

# Sourced by scripts/test: every fuzz target for 60 s from a clean build (clang 14, libFuzzer).
stage_start=$SECONDS
if ! ensure_packages clang-14 libclang-rt-14-dev; then
    echo "== fuzz: clang 14 and its runtime cannot be installed here; fuzzing skipped"
else
    rm -rf build/fuzz
    scripts/fuzz 60
    echo "== fuzz: $((SECONDS - stage_start)) s"
fi

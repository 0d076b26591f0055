# Sourced by scripts/test: the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer
# (leaks included), and the concurrency test under ThreadSanitizer, each built from clean.
ensure_packages libasan8 libubsan1 libtsan2 || true

stage_start=$SECONDS
run_preset asan
echo "== asan: $((SECONDS - stage_start)) s"

stage_start=$SECONDS
run_preset tsan
echo "== tsan: $((SECONDS - stage_start)) s"

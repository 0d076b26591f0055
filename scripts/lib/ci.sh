# What a run under CI (CI=true, as .ci/run is started) changes, for scripts/test and the scripts
# its stages call.

in_ci() {
    case "${CI:-}" in true | TRUE | True | 1 | yes) return 0 ;; *) return 1 ;; esac
}

# Under CI every warning fails the build.
werror_option() {
    if in_ci; then echo "-DSTRINGLOADER_WERROR=ON"; fi
}

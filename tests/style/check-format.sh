#!/usr/bin/env bash
# Fails, naming the files, when the C++ sources leave the house style of .clang-format.
set -euo pipefail
root=$1
cd "$root"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing: run scripts/setup.sh test" >&2
    exit 1
fi
mapfile -t files < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)
unformatted=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" 2>/dev/null; then
        unformatted+=("$file")
    fi
done
if ((${#unformatted[@]})); then
    echo "Not in the house style (fix with: clang-format -i FILE):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "${#files[@]} files in the house style"

#!/bin/sh
# Times DOCX export and import of a generated 200,000-word manuscript with mirefell-convert and
# with pandoc, in the same run, and prints the ratios (pandoc time / ours; above 1 means faster).
# Usage: bench/mirefell-convert/compare-with-pandoc.sh [path/to/mirefell-convert]
# Build first: cmake --preset release && cmake --build --preset release --target mirefell-convert -j2
set -eu
convert=${1:-build/release/bench/mirefell-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/novel.md" <<'PY'
import random, sys
random.seed(7)
words = ("the harbour light keeper counted ships while rain moved across grey water and "
         "nobody spoke of the winter before she left town with her brother").split()
out, total, chapter = [], 0, 0
while total < 200000:
    chapter += 1
    out.append(f"# Chapter {chapter}\n")
    for _ in range(60):
        n = random.randint(40, 120)
        para = " ".join(random.choice(words) for _ in range(n))
        out.append(para[0].upper() + para[1:] + ".\n")
        total += n
        if total >= 200000:
            break
open(sys.argv[1], "w").write("\n".join(out))
PY

seconds() { start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc; }

ours_export=$(seconds "$convert" "$work/novel.md" "$work/ours.docx")
ours_submission=$(seconds "$convert" "$work/novel.md" "$work/ours.submission.docx")
pandoc_export=$(seconds pandoc -f markdown -t docx -o "$work/pandoc.docx" "$work/novel.md")
ours_import=$(seconds "$convert" "$work/pandoc.docx" "$work/ours-import.md")
pandoc_import=$(seconds pandoc -f docx -t markdown -o "$work/pandoc-import.md" "$work/pandoc.docx")

echo "words $(wc -w < "$work/novel.md")"
echo "export ours $ours_export pandoc $pandoc_export ratio $(echo "scale=1; $pandoc_export / $ours_export" | bc)"
echo "submission-export ours $ours_submission"
echo "import ours $ours_import pandoc $pandoc_import ratio $(echo "scale=1; $pandoc_import / $ours_import" | bc)"

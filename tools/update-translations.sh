#!/usr/bin/env bash
# Brings the translations up to date with the sources: lupdate collects every
# text marked for translation (tr(), QT_TR_NOOP, QT_TRANSLATE_NOOP, the forms'
# texts) into translations/quellin_en.ts. New texts come in unfinished, texts
# no longer in the sources are dropped; fill in the new ones (Qt Linguist, or
# by hand) and commit the file. The build compiles it with lrelease.
# Usage: tools/update-translations.sh [TS_FILE]  (another .ts file to update,
# used by the check that nothing is left untranslated).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
ts=${1:-$root/translations/quellin_en.ts}
lupdate=$(command -v lupdate-qt5 || true)
[ -x /usr/lib/qt5/bin/lupdate ] && lupdate=/usr/lib/qt5/bin/lupdate
[ -n "$lupdate" ] || lupdate=lupdate
# The folders whose texts the user sees; the tests and tools are left out.
folders=(app ui recordingsview taskview floatwidget vendor recorder session engine core catalogue schedule platform)
cd "$root"
"$lupdate" -silent -no-obsolete -locations none -source-language zh_CN -target-language en_US \
  -extensions cpp,h,ui "${folders[@]}" -ts "$ts"

#!/usr/bin/env bash
# Keeps the layers as they are meant to be. Layers, bottom to top: vm and heap; natives,
# graphics, resources; the machine; the frontends and commands (shell). A lower folder never
# includes a higher one, and nothing below the shell holds a mutable global: everything of a run
# belongs to the machine or an object that its owner passes in, so two runs can share a process.
#
# A guard, not a parser: it greps include lines and looks for mutable statics and namespace-
# scope variables the way this code base writes them (clang-format style, no namespace
# indentation). Usage: scripts/check-layers.sh [SOURCE_ROOT]; prints each finding, fails on any.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"

status=0
fail() {
  echo "$1: $2"
  status=1
}

# includes FOLDER PATTERN WHY: fails for every #include of FOLDER's files that matches PATTERN.
includes() {
  local folder=$1 pattern=$2 why=$3 hit
  while IFS= read -r hit; do
    fail "$hit" "$why"
  done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)" \
    "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
}

includes src/heap 'vm/(stack|image|vm|interpreter)\.h' \
  "the heap gets its roots and image texts from its owner, not from the VM's headers"
includes src/heap '(natives|graphics|resources|machine|shell)/' "heap is the bottom layer"
includes src/vm '(natives|graphics|resources|machine|shell)/' \
  "the VM is the bottom layer: natives reach it through the dispatcher its owner installs"
includes src/natives '(machine|shell)/' "natives reach the machine through the device interface"
includes src/graphics '(resources|natives|machine|shell)/' \
  "graphics may not include a layer above or beside it"
includes src/resources '(natives|machine|shell)/' "resources may not include a layer above it"
includes src/machine 'shell/' "the machine is stepped by frontends and knows none of them"

# Mutable statics: `static` (function-local, namespace-scope or a class's data member) that is
# neither const nor constexpr, and not a function; thread_local likewise.
mutable_statics() {
  awk '
    /^[[:space:]]*\/\// { next }
    /^[[:space:]]*(static[[:space:]]+)?thread_local[[:space:]]/ { print FILENAME ":" FNR ": " $0; next }
    /^[[:space:]]*static[[:space:]]/ {
      rest = $0
      sub(/^[[:space:]]*static[[:space:]]+/, "", rest)
      if (rest ~ /^(inline[[:space:]]+)?(const|constexpr|constinit[[:space:]]+const)[[:space:]]/) next
      # A constant pointer (or array of them), such as a table of labels.
      if (rest ~ /^[^=;{(]*\*[[:space:]]*const[[:space:]]/) next
      # A function: a name and "(" before any "=", ";" or "{".
      if (rest ~ /^[^=;{(]*[A-Za-z0-9_>][[:space:]]*\(/) next
      print FILENAME ":" FNR ": " $0
    }' "$@"
}

# Namespace-scope variables: this code base indents nothing inside a namespace, so a
# definition at column 0 that is no type, function, alias or namespace line is a variable. Those
# that are const or constexpr are constants and fine.
namespace_variables() {
  awk '
    /^[A-Za-z_]/ {
      line = $0
      if (line ~ /^(namespace|using|typedef|template|class|struct|union|enum|friend|static_assert|return|public|private|protected|default|case)[[:space:]:(]/) next
      if (line ~ /^(inline[[:space:]]+)?(const|constexpr)[[:space:]]/) next
      if (line ~ /^(static|thread_local)[[:space:]]/) next  # the statics check sees these
      if (line ~ /^extern[[:space:]]/) next  # a declaration; the definition is checked
      if (line ~ /^[A-Za-z_][A-Za-z0-9_]*[[:space:]]*:([^:]|$)/) next  # a label of the interpreter
      # A function declaration or definition: "(" before any "=" or "{".
      if (line ~ /^[^={(]*\(/) next
      # What is left and ends a statement, or opens a braced initialiser, defines a variable.
      if (line ~ /;[[:space:]]*(\/\/.*)?$/ || line ~ /(=|\{)[[:space:]]*$/) print FILENAME ":" FNR ": " line
    }' "$@"
}

for folder in src/vm src/heap src/natives src/graphics src/resources src/machine; do
  files=()
  for f in "$folder"/*.h "$folder"/*.cpp; do
    [[ -e $f ]] && files+=("$f")
  done
  ((${#files[@]})) || continue
  while IFS= read -r hit; do
    fail "$hit" "a mutable static: state of a run belongs to an object its owner passes in"
  done < <(mutable_statics "${files[@]}")
  while IFS= read -r hit; do
    fail "$hit" "a mutable namespace-scope variable: state of a run belongs to an object"
  done < <(namespace_variables "${files[@]}")
done

exit $status

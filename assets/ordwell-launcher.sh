#!/bin/sh
# Starts Ordwell, which lives with its pages and help in ../lib/ordwell.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/ordwell/ordwell" "$@"

#!/bin/sh
# Stands in for tessaform: writes each argument, between brackets, into
# arguments.txt in the directory that it is run in, and fails.
for argument in "$@"; do printf '[%s]\n' "$argument"; done >arguments.txt
exit 1

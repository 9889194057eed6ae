#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Makes a clone of SOURCE's HEAD in DIR its release, as a release commit
# would, so that dist can be tried on any commit: where NEWS's first entry is
# unreleased, a commit dates it, and where HEAD has no tag vVERSION, an
# annotated tag is added. Both take HEAD's date, so that the same HEAD gives
# the same release commit wherever and whenever it is made.
# Usage: release/scratch-release.sh SOURCE DIR
set -Eeuo pipefail
(($# == 2)) || { echo "usage: release/scratch-release.sh SOURCE DIR" >&2; exit 2; }
git clone --quiet -- "$1" "$2"
cd "$2"
read -r version date < <(cmake -DNEWS=NEWS -P cmake/news.cmake)
when=$(git log -1 --format=%cI)
export GIT_AUTHOR_DATE=$when GIT_COMMITTER_DATE=$when
identity=(-c user.name="wordlist release check" -c user.email=release-check@invalid)
if [[ $date == unreleased ]]; then
    cmake -DNEWS=NEWS -DDATE="${when:0:10}" -P cmake/news.cmake
    git "${identity[@]}" commit --quiet --all --message="Release wordlist $version"
fi
tag=v$version
if [[ $(git rev-parse --quiet --verify "refs/tags/$tag^{commit}" || true) != \
    "$(git rev-parse HEAD)" ]]; then
    git "${identity[@]}" tag --force --annotate --message="wordlist $version" "$tag" >/dev/null
fi

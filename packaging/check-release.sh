#!/bin/bash
# SPDX-License-Identifier: ISC
# The checks of a release, each of which a maintainer can run alone:
#
#   bash packaging/check-release.sh CHECK...
#
# manpages      the built manual pages: no groff or mandoc warning, 80 columns
# packages      the .deb and .tar.gz of every target's build folder, lintian
#               clean, and a dynamic ppc64el build that depends on its C
#               library; a cross build without an emulator builds no tests
# distcheck     the release tarball: the tracked files and MANIFEST, built and
#               tested outside git, read-only, offline; an in-source build of
#               it packs the same files
# install       install and uninstall from a folder with an accent, an
#               apostrophe and a blank: --prefix, relative ones, DESTDIRs,
#               folders that were there, umask 077, a private /usr/local;
#               package_source there
# debian        the tarball built by dpkg-buildpackage: blhc, lintian, and a
#               configure inside the sources that leaves debian/ alone
# rpm           the tarball built by rpmbuild -tb, with its tests
# flags         a packager's CXXFLAGS without a build type stand alone, and
#               the dynamic build needs the C library alone
# reproducible  two builds of the commit, at umasks 022 and 077 and in two
#               time zones, give the same packages
# all           every check above, in that order
#
# Each check ends PASS, FAIL, SKIP (with its reason: a missing tool) or
# SET-UP FAILED, as the tests do (0, 1, 77, 99); the script exits 1 if a
# check failed or its set-up did, else 0.  Run from a git checkout, as
# root for `debian` (dpkg-buildpackage) and where namespaces can be made
# for `distcheck` (otherwise it builds without them).

set -uo pipefail
cd "$(dirname "$0")/.." || exit 99
source_dir=$PWD
export LC_ALL=C.UTF-8
work=$(mktemp -d) || exit 99
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
git_() { git -c safe.directory="$source_dir" -C "$source_dir" "$@"; }

fail() { echo "$*"; exit 1; }
skip() { echo "$*"; exit 77; }
setup_failed() { echo "$*"; exit 99; }
# quietly COMMAND...: runs COMMAND, showing its output only if it fails.
quietly() {
	local log=$work/quietly.log status=0
	"$@" >"$log" 2>&1 || status=$?
	((status == 0)) || cat "$log"
	return "$status"
}
need() { # need TOOL PACKAGE
	command -v "$1" >/dev/null || skip "$1 is missing (Debian's $2)"
}
lint() {
	lintian --pedantic --fail-on error,warning "$@" 2> >(grep -v 'root privileges' >&2)
}
version=$(sed -n 's/^project(ipotenusa$//; /^ *VERSION /{s/^ *VERSION //p;q}' CMakeLists.txt)
# tarball: the release tarball of this commit, made once a run.
tarball=$work/ipotenusa-$version.tar.gz
tarball() {
	[[ -f $tarball ]] && return
	quietly cmake -S . -B "$work/release" -G Ninja -DBUILD_TESTING=OFF &&
		quietly cmake --build "$work/release" --target package_source ||
		setup_failed "the release tarball can't be made"
	cp "$work/release/ipotenusa-$version.tar.gz" "$tarball"
}
# unpacked FOLDER: the tarball's sources in FOLDER/ipotenusa-VERSION.
unpacked() {
	mkdir -p "$1" && tar -C "$1" -xzf "$tarball" || setup_failed "the tarball can't be unpacked"
}

check_manpages() {
	need groff groff-base
	need mandoc mandoc
	need man man-db
	quietly cmake --preset default -B "$work/man" -DBUILD_TESTING=OFF || setup_failed "configure"
	local page warnings rendered width
	for page in "$work"/man/man/man1/ipotenusa.1 "$work"/man/man/it/man1/ipotenusa.1; do
		warnings=$(groff -man -ww -z "$page" 2>&1; mandoc -Tlint "$page" 2>&1)
		[[ -z $warnings ]] || fail "${page#"$work"/man/}: $warnings"
		rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>&1)
		width=$(wc -L <<<"$rendered")
		echo "${page#"$work"/man/}: $(wc -l <<<"$rendered") lines, the widest $width columns"
		((width <= 80)) || fail "$rendered"
	done
}

# The targets that make a package: preset:architecture, from
# packaging/targets.
readarray -t targets < <(awk '!/^#/ && NF && $2 != "-" { print $1 ":" $2 }' packaging/targets)
check_packages() {
	need lintian lintian
	need dpkg-deb dpkg
	local target preset arch found deb libc contents file debs=() names
	for target in "${targets[@]}"; do
		preset=${target%%:*} arch=${target#*:}
		if [[ ! -x build/$preset/ipotenusa ]]; then
			quietly cmake --preset "$preset" && quietly cmake --build --preset "$preset" ||
				fail "$preset: the program can't be built (packaging/targets names the package of its compiler)"
		fi
		(cd "build/$preset" && quietly cpack -G DEB && quietly cpack -G TGZ) || fail "$preset: cpack failed"
		found=(build/"$preset"/ipotenusa_*_"$arch".deb)
		deb=${found[0]}
		[[ -f $deb && $(dpkg-deb --field "$deb" Architecture) == "$arch" ]] || fail "$preset: no package for $arch"
		# A static program names the C library it holds, and has
		# lintian's override for what lintian says of it; a dynamic one
		# depends on it.
		files=(./usr/bin/ipotenusa ./usr/share/man/man1/ipotenusa.1.gz
			./usr/share/man/it/man1/ipotenusa.1.gz
			./usr/share/doc/ipotenusa/copyright ./usr/share/doc/ipotenusa/changelog.gz)
		if grep -q '^IPOTENUSA_STATIC:BOOL=ON' "build/$preset/CMakeCache.txt"; then
			libc=glibc
			[[ $preset == musl ]] && libc=musl
			[[ $(dpkg-deb --field "$deb" Built-Using) == "$libc (= "*')' ]] || fail "$deb has no Built-Using for $libc"
			files+=(./usr/share/lintian/overrides/ipotenusa)
		else
			[[ $(dpkg-deb --field "$deb" Depends) == 'libc6'*' (>= '*')' ]] || fail "$deb does not depend on the C library"
		fi
		contents=$(dpkg-deb --contents "$deb")
		for file in "${files[@]}"; do
			grep -q " $file\$" <<<"$contents" || fail "$deb lacks $file"
		done
		debs+=("$deb")
		echo "$deb: $(wc -l <<<"$contents") entries; $(ls "build/$preset"/ipotenusa-*-Linux-*.tar.gz)"
	done
	names=$(for target in "${targets[@]}"; do
		find "build/${target%%:*}" -maxdepth 1 -name 'ipotenusa-*-Linux-*.tar.gz' -printf '%f\n'
	done | sort -u | wc -l)
	# A dynamic cross build depends on its C library, which
	# dpkg-shlibdeps can't see.
	local dynamic=$work/ppc64el-dynamic depends
	quietly cmake -S . -B "$dynamic" -G Ninja --toolchain cmake/powerpc64le-linux-gnu.cmake \
		-DIPOTENUSA_STATIC=OFF -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
		quietly cmake --build "$dynamic" && (cd "$dynamic" && quietly cpack -G DEB) ||
		fail "the dynamic ppc64el build failed"
	found=("$dynamic"/ipotenusa_*_ppc64el.deb)
	depends=$(dpkg-deb --field "${found[0]}" Depends)
	[[ $depends == 'libc6 (>= '*')' ]] || fail "${found[0]}: Depends: $depends"
	echo "a dynamic ppc64el build: Depends: $depends"
	debs+=("${found[0]}")
	lint -j "$(nproc)" "${debs[@]}" || fail "lintian"
	echo "the ${#debs[@]} packages are lintian clean"
	[[ $names == "${#targets[@]}" ]] || fail "${#targets[@]} targets, but $names tarball names"
	dpkg-deb --info build/default/ipotenusa_*_amd64.deb
	# A cross build without an emulator: the program, and one test that
	# is skipped and says that the tests are left out.
	local bare=$work/no-emulator
	cmake --preset powerpc -B "$bare" -DIPOTENUSA_EMULATOR= >"$bare.log" 2>&1 || fail "$(cat "$bare.log")"
	grep -q 'the tests are left out' "$bare.log" || fail "no word that the tests are left out"
	quietly cmake --build "$bare" || fail "the powerpc build without an emulator failed"
	ctest --test-dir "$bare" >"$bare.log" 2>&1 || fail "$(cat "$bare.log")"
	grep -q '^skipped tests.left_out: .*the tests are left out$' "$bare.log" &&
		[[ $(ctest --test-dir "$bare" -N | tail -1) == 'Total Tests: 1' ]] || fail "$(cat "$bare.log")"
	echo "a powerpc build without an emulator: $(file -b "$bare/ipotenusa" | cut -d, -f1-2), the tests left out"
}

check_distcheck() {
	tarball
	diff <(tar tzf "$tarball" | grep -v '/$' | sed "s|^ipotenusa-$version/||" | sort) \
		<({ git_ ls-files; echo MANIFEST; } | sort) || fail "the tarball holds other files than git's"
	echo "the tarball: the $(git_ ls-files | wc -l) tracked files and MANIFEST, nothing else"
	# As Automake's distcheck does: outside git, the sources read-only, in
	# a build folder of its own, without a network.  Root ignores file
	# modes, so where it can the build runs in namespaces of its own with
	# the sources mounted read-only.
	local dist=$work/dist sources sealed=()
	unpacked "$dist"
	sources=$dist/ipotenusa-$version
	chmod -R a-w "$sources"
	if unshare --mount --net true 2>/dev/null; then
		sealed=(unshare --mount --net sh -c 'mount --bind "$0" "$0" &&
			mount -o remount,bind,ro "$0" && exec "$@"' "$sources")
	elif unshare --net true 2>/dev/null; then
		sealed=(unshare --net)
	fi
	quietly "${sealed[@]}" cmake -S "$sources" -B "$dist/build" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
		quietly "${sealed[@]}" cmake --build "$dist/build" || fail "the tarball does not build"
	"${sealed[@]}" ctest --test-dir "$dist/build" --output-on-failure -j "$(nproc)" >"$dist/test.log" 2>&1 ||
		fail "$(cat "$dist/test.log")"
	grep -E '^[0-9]+% tests passed|^skipped ' "$dist/test.log"
	# Built inside its own sources, the unpacked tarball packs again just
	# the files of its MANIFEST.
	local repack=$work/repack
	unpacked "$repack"
	(
		cd "$repack/ipotenusa-$version" &&
			quietly cmake -S . -B . -G Ninja -DBUILD_TESTING=OFF &&
			quietly cmake --build . --target package_source &&
			diff <(tar tzf "ipotenusa-$version.tar.gz" | sort) <(tar tzf "$tarball" | sort)
	) || fail "an in-source build of the tarball packs other files"
	echo "an in-source build of the tarball packs the tarball's files again"
}

# The installs of check_install, and the uninstall after each: every file
# the install put in place is gone, every folder stays, a file of others in
# the same folder stays, and a folder the install made has mode 0755 under
# umask 077.  They run from a clone in a folder whose path holds an
# accented letter, an apostrophe and a blank.
check_install() {
	local root=$work/"università/it's a dir" clone build before
	clone=$root/ipotenusa build=$root/ipotenusa/build
	mkdir -p "$root/città" || setup_failed "mkdir"
	git_ clone --quiet "$source_dir" "$clone" &&
		quietly cmake -S "$clone" -B "$build" -G Ninja -DBUILD_TESTING=OFF \
			-DCMAKE_INSTALL_PREFIX="$root/installs/prefix" &&
		quietly cmake --build "$build" || setup_failed "the build to install"
	mkdir -p "$root/installs/prefix/bin" "$root/installs/prefix/share/doc" || setup_failed "mkdir"
	before=$(cd "$root" && find . -mindepth 1 -type d | sort)
	# installed_then_gone NAME WHERE INSTALL...: INSTALL, run in $root,
	# puts the program under WHERE, and the uninstall, run from /, removes
	# what it put in place.
	installed_then_gone() {
		local name=$1 where=$2 modes left
		shift 2
		(cd "$root" && umask 077 && quietly "$@") || fail "$name: the install failed"
		[[ -x $where/bin/ipotenusa ]] || fail "$name: no program in $where/bin"
		echo "a file of others" >"$where/bin/others"
		modes=$(cd "$root" && find . -mindepth 1 -type d | sort | comm -13 <(echo "$before") - |
			xargs -r -d '\n' stat -c %a | sort -u)
		[[ -z $modes || $modes == 755 ]] || fail "$name: folders made under umask 077 have modes $modes"
		(cd / && quietly cmake --build "$build" --target uninstall) || fail "$name: the uninstall failed"
		left=$(find "$where" -type f ! -path "$where/bin/others")
		[[ -z $left ]] || fail "$name: left behind by the uninstall: $left"
		[[ -f $where/bin/others ]] || fail "$name: the uninstall removed a file of others"
		rm "$where/bin/others"
		echo "$name: installed and uninstalled, a file of others and every folder left"
	}
	installed_then_gone "a plain install into the configured prefix" "$root/installs/prefix" \
		cmake --install "$build"
	installed_then_gone "--prefix with an accent and a blank" "$root/città/pre fix" \
		cmake --install "$build" --prefix "$root/città/pre fix"
	installed_then_gone "a relative --prefix with a ;" "$root/a;b" cmake --install "$build" --prefix 'a;b'
	installed_then_gone "a relative --prefix with a blank" "$root/rel prefix" \
		cmake --install "$build" --prefix 'rel prefix'
	installed_then_gone "a relative DESTDIR" "$root/stage$root/installs/prefix" \
		env DESTDIR=stage cmake --install "$build"
	installed_then_gone "an absolute DESTDIR" "$root/città/usr/local" \
		env DESTDIR="$root/città" cmake --install "$build" --prefix /usr/local
	diff <(echo "$before") <(cd "$root" && find . -mindepth 1 -type d | sort | grep -Fxf <(echo "$before")) ||
		fail "a folder that was there before the installs is gone"
	# cpack installs too, into the build folder: the record stays that of
	# the last real install.
	(cd "$root" && quietly cmake --install "$build") && (cd "$build" && quietly cpack -G TGZ) &&
		(cd / && quietly cmake --build "$build" --target uninstall) || fail "an install, cpack and the uninstall"
	[[ -z $(find "$root/installs/prefix" -type f) ]] || fail "after cpack, the uninstall left the install's files"
	echo "cpack between the install and the uninstall changes nothing"
	(cd / && quietly cmake --build "$build" --target uninstall) || fail "a second uninstall failed"
	echo "a second uninstall removes nothing, and succeeds"
	# Same-named files of another install in /usr/local, a private one
	# where a mount namespace can be made: a DESTDIR install and its
	# uninstall leave them alone.
	if unshare --mount true 2>/dev/null; then
		unshare --mount bash -c '
			build=$1 root=$2
			mount -t tmpfs none /usr/local && mkdir -p /usr/local/bin &&
				echo theirs >/usr/local/bin/ipotenusa || exit 99
			(cd "$root" && DESTDIR="$root/città" cmake --install "$build" --prefix /usr/local >/dev/null) &&
				(cd / && cmake --build "$build" --target uninstall >/dev/null) || exit 1
			[[ $(cat /usr/local/bin/ipotenusa) == theirs && -z $(find "$root/città/usr" -type f) ]]' \
			- "$build" "$root"
		case $? in
		0) echo "a DESTDIR install and its uninstall leave /usr/local alone" ;;
		99) setup_failed "no private /usr/local" ;;
		*) fail "a DESTDIR install and its uninstall touched /usr/local" ;;
		esac
	fi
	# The release tarball from the same folder.
	(cd "$build" && quietly cmake --build . --target package_source) &&
		[[ -f $build/ipotenusa-$version.tar.gz ]] || fail "package_source in $build"
	echo "package_source makes the tarball there"
}

check_debian() {
	need dpkg-buildpackage dpkg-dev
	need dh debhelper
	need blhc blhc
	need lintian lintian
	tarball
	local debian=$work/debian
	unpacked "$debian"
	cp "$tarball" "$debian/ipotenusa_$version.orig.tar.gz"
	mkdir -p "$debian/ipotenusa-$version/debian/source"
	(
		cd "$debian/ipotenusa-$version/debian" || exit 99
		echo '3.0 (quilt)' >source/format
		cat >control <<-'END'
		Source: ipotenusa
		Section: math
		Priority: optional
		Maintainer: CI <ci@example.org>
		Build-Depends: debhelper-compat (= 13), cmake, ninja-build, strace
		Standards-Version: 4.6.2
		Rules-Requires-Root: no

		Package: ipotenusa
		Architecture: any
		Depends: ${shlibs:Depends}, ${misc:Depends}
		Description: right triangle hypotenuse calculator (Italian dialogue)
		 ipotenusa asks, in Italian, for the two legs of a right triangle and
		 prints the hypotenuse, truncated to a whole number.
		END
		printf '#!/usr/bin/make -f\n%%:\n\tdh $@ --buildsystem=cmake+ninja\n%s\n\t%s\n' \
			'override_dh_auto_configure:' 'dh_auto_configure -- -DIPOTENUSA_STATIC=OFF' >rules
		chmod +x rules
		printf 'ipotenusa (%s-1) unstable; urgency=medium\n\n  * Built by CI.\n\n -- CI <ci@example.org>  %s\n' \
			"$version" "$(date -R)" >changelog
		cp "$work/release/ipotenusa-deb/copyright" copyright
	) || setup_failed "debian/"
	# A packager may configure inside the unpacked sources: their debian/
	# stays as it was.
	cp -a "$debian/ipotenusa-$version" "$debian/in-source"
	(
		cd "$debian/in-source" &&
			find debian -type f -exec sha256sum {} + | sort >../debian.sums &&
			quietly cmake -S . -B . -G Ninja -DBUILD_TESTING=OFF &&
			find debian -type f -exec sha256sum {} + | sort | diff ../debian.sums -
	) || fail "a configure inside the sources changed their debian/"
	echo "a configure inside the sources left their debian/ as it was"
	(cd "$debian/ipotenusa-$version" && dpkg-buildpackage -us -uc -b >../build.log 2>&1) ||
		fail "$(cat "$debian/build.log")"
	grep -E '^[0-9]+% tests passed|^skipped ' "$debian/build.log"
	blhc "$debian/build.log" || fail "blhc"
	echo "blhc: Debian's build flags reach every compile and link"
	lint --suppress-tags initial-upload-closes-no-bugs "$debian"/ipotenusa_*.deb || fail "lintian"
	echo "$(basename "$debian"/ipotenusa_*.deb): lintian clean"
}

check_rpm() {
	need rpmbuild rpm
	need rpmlint rpmlint
	# Debian's rpmlint asks for the BuildRoot tag, which rpm has ignored
	# since 4.6.
	local lint
	lint=$(rpmlint packaging/ipotenusa.spec 2>&1 | grep -E '^[^ ]+: [EW]: ' | grep -v ': W: no-buildroot-tag$')
	[[ -z $lint ]] || fail "rpmlint: $lint"
	echo "rpmlint: the RPM build file is clean"
	tarball
	local rpms=$work/rpms rpm
	rpmbuild --nodeps --define "_topdir $rpms" -tb "$tarball" >"$work/rpm.log" 2>&1 || fail "$(cat "$work/rpm.log")"
	grep -E '^[0-9]+% tests passed|^skipped ' "$work/rpm.log"
	for rpm in "$rpms"/RPMS/*/ipotenusa-"$version"-*.rpm; do
		echo "$(basename "$rpm"): $(rpm -qlp "$rpm" | grep -c '^/usr/share/man/') manual pages, $(rpm -qlp "$rpm" | grep -c '/bin/ipotenusa$') program"
	done
}

# A packager's build: dynamic, with the packager's CXXFLAGS and no build
# type.  It needs the C library alone, so that a new include can't bring
# libm, libstdc++ or libgcc_s in unseen.
check_flags() {
	local flags=$work/flags compile needed
	CXXFLAGS='-O2 -g' quietly cmake -S . -B "$flags" -G Ninja -DBUILD_TESTING=OFF -DIPOTENUSA_STATIC=OFF &&
		quietly cmake --build "$flags" || setup_failed "the build with a packager's flags"
	compile=$(ninja -C "$flags" -t commands ipotenusa | grep -m1 'src/input.cpp')
	[[ $compile == *' -O2 -g '* && $compile != *-O3* ]] || fail "$compile"
	echo "compiled with -O2 -g, and no other optimisation"
	needed=$(readelf -d "$flags/ipotenusa" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
	[[ $needed == 'libc.so.6 ' ]] || fail "the dynamic build needs: $needed"
	echo "the dynamic build needs libc.so.6 alone"
}

check_reproducible() {
	local copy name mask zone package
	for copy in a:022:UTC b:077:Asia/Tokyo; do
		IFS=: read -r name mask zone <<<"$copy"
		(
			umask "$mask"
			export TZ=$zone
			git_ clone --quiet . "$work/reproduce-$name" && cd "$work/reproduce-$name" &&
				quietly cmake --preset default -DBUILD_TESTING=OFF &&
				quietly cmake --build --preset default --target all package_source &&
				cd build/default && quietly cpack -G DEB && quietly cpack -G TGZ
		) || setup_failed "the build of copy $name"
	done
	for package in "$work"/reproduce-a/build/default/ipotenusa{_*.deb,-*.tar.gz}; do
		cmp "$package" "$work/reproduce-b/${package#"$work"/reproduce-a/}" || fail "$package differs"
		echo "$(sha256sum <"$package" | cut -c1-16)  $(basename "$package"): the same in both"
	done
}

checks=("$@")
(($# == 1)) && [[ $1 == all ]] && checks=(manpages packages distcheck install debian rpm flags reproducible)
(($# > 0)) || { sed -n '3,22s/^# \{0,1\}//p' "$0"; exit 2; }
failed=0
for name in "${checks[@]}"; do
	declare -F "check_$name" >/dev/null || { echo "no check $name"; exit 2; }
	echo
	echo "=== $name"
	started=$SECONDS
	("check_$name")
	status=$?
	case $status in
	0) echo "PASS $name ($((SECONDS - started)) s)" ;;
	77) echo "SKIP $name" ;;
	99) echo "SET-UP FAILED $name"; failed=1 ;;
	*) echo "FAIL $name"; failed=1 ;;
	esac
done
exit "$failed"

# SPDX-License-Identifier: ISC
# Loaded by perl before helper.pl is read (perl -MHelperFailure), so that
# any failure of the helper, at its start-up too (a syntax error, a module
# that can't be loaded, a die before its code has run), exits 99 and adds
# its message to the file that IPOTENUSA_HELPER_ERRORS names, where lib.sh
# finds it: whatever a check then finds says nothing of the program.
package HelperFailure;

use strict;
use warnings;

# Taken now: helper.pl shifts it off the arguments.
my $action = $ARGV[0] // "";

$SIG{__DIE__} = sub {
	die @_ if $^S; # inside an eval, which takes it
	print STDERR "helper.pl $action: $_[0]";
	if (my $errors = $ENV{IPOTENUSA_HELPER_ERRORS}) {
		if (open(my $log, ">>", $errors)) {
			print $log "helper.pl $action: $_[0]";
		}
	}
	exit 99;
};

1;

#!/usr/bin/perl
# A database written by our database layer (pdb_driver write) reads back
# with Perl's Palm::PDB exactly as it was planned: every header field,
# every record's bytes, attribute bits, category and unique ID. The fields
# Palm::PDB does not keep are checked in the file's own bytes.
#
# Usage: perl pdb_written_by_us.pl PDB_DRIVER
use strict;
use warnings;
use File::Temp qw(tempdir);
use Palm::PDB;
use Palm::Raw;
use Test::More;

my $driver = shift or die "usage: $0 PDB_DRIVER\n";
my $dir = tempdir(CLEANUP => 1);
use constant EPOCH_1904 => 2082844800;

# The library's header flags and the file bits they are written as.
my %file_bit = (0x0001 => 0x0002, 0x0002 => 0x0008, 0x0004 => 0x0020, 0x0008 => 0x0040,
                0x0040 => 0x0100, 0x0080 => 0x0080, 0x0100 => 0x0400, 0x0200 => 0x0800,
                0x2000 => 0x0200, 0x4000 => 0x0010, 0x8000 => 0x0004);
# Palm::PDB's names of the file bits.
my %bit_name = (0x0001 => 'ResDB', 0x0002 => 'ReadOnly', 0x0004 => 'AppInfoDirty', 0x0008 => 'Backup',
                0x0010 => 'OKToInstallNewer', 0x0020 => 'ResetAfterInstall', 0x0040 => 'CopyPrevention',
                0x0080 => 'Stream', 0x0100 => 'Hidden', 0x0200 => 'LaunchableData',
                0x0400 => 'Recyclable', 0x0800 => 'Bundle', 0x8000 => 'Open');
# The library's record flags: deleted, secret, dirty.
my %record_bit = (0x1 => 0x80, 0x2 => 0x10, 0x4 => 0x40);

sub driver {
    system($driver, '--data', "$dir/data", '--documents', "$dir/documents", @_) == 0
        or die "pdb_driver @_[0 .. 1] failed\n";
}

sub file_bits {
    my ($flags, $table) = @_;
    my $bits = 0;
    for my $flag (keys %$table) { $bits |= $table->{$flag} if $flags & $flag }
    return $bits;
}

srand(4711);
sub bytes_of { my $n = shift; return join '', map { chr(int(rand(256))) } 1 .. $n }

# A plan, written by pdb_driver, read back by Palm::PDB.
sub check_database {
    my ($label, %plan) = @_;
    my $path = "$dir/$label.pdb";
    open my $out, '>', "$dir/$label.plan" or die;
    print $out "name ", unpack('H*', $plan{name}), "\n";
    print $out "$_ $plan{$_}\n" for qw(attributes version created modified backedup type creator);
    for my $r (@{ $plan{records} }) {
        print $out "record $r->{flags} $r->{category} ", (length $r->{data} ? unpack('H*', $r->{data}) : '-'), "\n";
    }
    close $out;
    driver('write', "$dir/$label.plan", $path);

    my $pdb = Palm::PDB->new;
    ok(eval { $pdb->Load($path); 1 }, "$label: Palm::PDB loads it") or diag($@);
    is($pdb->{name}, $plan{name}, "$label: name");
    my $word = file_bits($plan{attributes}, \%file_bit);
    for my $bit (sort { $a <=> $b } keys %bit_name) {
        is($pdb->{attributes}{ $bit_name{$bit} } ? 1 : 0, $word & $bit ? 1 : 0,
           sprintf("%s: header attribute %s (0x%04x)", $label, $bit_name{$bit}, $bit));
    }
    is($pdb->{version}, $plan{version}, "$label: version");
    is($pdb->{ctime} + EPOCH_1904, $plan{created}, "$label: creation date");
    is($pdb->{mtime} + EPOCH_1904, $plan{modified}, "$label: modification date");
    is($pdb->{baktime} + EPOCH_1904, $plan{backedup}, "$label: backup date");
    is($pdb->{modnum}, 1, "$label: modification number");
    is($pdb->{type}, $plan{type}, "$label: type");
    is($pdb->{creator}, $plan{creator}, "$label: creator");
    is($pdb->{uniqueIDseed}, 0, "$label: unique-ID seed");
    ok(!defined $pdb->{appinfo} && !defined $pdb->{sort}, "$label: no application or sort info");

    my @records = @{ $pdb->{records} || [] };
    is(scalar @records, scalar @{ $plan{records} }, "$label: record count");
    for my $i (0 .. $#{ $plan{records} }) {
        my ($want, $got) = ($plan{records}[$i], $records[$i]);
        my $byte = file_bits($want->{flags}, \%record_bit) | $want->{category};
        ok($got->{data} eq $want->{data}, "$label: record $i bytes (" . length($want->{data}) . ")");
        is($got->{id}, 0, "$label: record $i unique ID");
        for my $bit ([0x80, 'Delete'], [0x40, 'Dirty'], [0x20, 'Busy'], [0x10, 'Secret']) {
            is($got->{attributes}{ $bit->[1] } ? 1 : 0, $byte & $bit->[0] ? 1 : 0, "$label: record $i $bit->[1]");
        }
        # Palm::PDB reads the low bits of a deleted record as its archive bit.
        if ($byte & 0xA0) {
            is($got->{attributes}{archive} ? 1 : 0, $byte & 0x08 ? 1 : 0, "$label: record $i archive bit");
        } else {
            is($got->{category}, $want->{category}, "$label: record $i category");
        }
    }

    # What Palm::PDB does not keep, from the file itself.
    open my $in, '<:raw', $path or die;
    my $file = do { local $/; <$in> };
    close $in;
    my $n = @{ $plan{records} };
    my $list_end = 78 + 8 * $n;
    is(unpack('N', substr($file, 72, 4)), 0, "$label: one record list");
    is(unpack('N', substr($file, 52, 4)) + unpack('N', substr($file, 56, 4)), 0, "$label: no info offsets");
    is(unpack('n', substr($file, 76, 2)), $n, "$label: count field");
    is(substr($file, $list_end, 2), "\0\0", "$label: the two filler bytes behind the list");
    my $first = $n ? unpack('N', substr($file, 78, 4)) : length $file;
    is($first, $list_end + 2, "$label: the first record follows the filler");
    my $total = 0;
    $total += length $_->{data} for @{ $plan{records} };
    is(length $file, $list_end + 2 + $total, "$label: the file ends with the last record");
    # The fresh header is named after the file; the name written over it
    # ends with its NUL and leaves the rest of the field as it was.
    my $field = $label . ("\0" x (32 - length $label));
    substr($field, 0, length($plan{name}) + 1) = "$plan{name}\0";
    is(substr($file, 0, 32), $field, "$label: the name field");
}

my @records;
my @sizes = (0, 1, 65536, 5, 300, 17, 2, 1000, 0, 64, 3, 33000, 8, 1, 29, 45);
for my $i (0 .. $#sizes) {
    push @records, { data => bytes_of($sizes[$i]), category => $i % 16, flags => (0, 1, 2, 4, 3, 5, 6, 7)[$i % 8] };
}
check_database('every_flag',
    name => 'Quillometer History', attributes => 0xE3CF, version => 0x0203,
    created => 0xC1020304, modified => 0x33B8BDA5, backedup => 0x7FFFFFFF,
    type => 'Hist', creator => 'Qlmr', records => \@records);
check_database('plain',
    name => 'A', attributes => 0x0002, version => 0, created => 1, modified => 2, backedup => 3,
    type => 'Data', creator => 'Qlmr', records => [{ data => 'x', category => 0, flags => 0 }]);
check_database('empty',
    name => 'Nothing yet', attributes => 0x0002, version => 1, created => 5, modified => 6, backedup => 7,
    type => 'Acct', creator => 'Qlmr', records => []);

done_testing();

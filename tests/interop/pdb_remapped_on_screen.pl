#!/usr/bin/perl
# An account deleted on the program's screens with its log entries remapped
# to another account, then the deletion undone from the menu: Perl's
# Palm::PDB reads the log and the accounts after each step, and nothing is
# lost. Before: Alpha's and Bravo's entries; after the remap every entry of
# Alpha is Bravo's, in the same places, and only Bravo is an account; after
# Undo both databases are again as the backup made before the deletion.
#
# Usage: perl pdb_remapped_on_screen.pl PDB_DRIVER (the program and qlm lie
# in the folder above it).
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Temp qw(tempdir);
use Palm::PDB;
use Palm::Raw;
use Test::More;

my $driver = shift or die "usage: $0 PDB_DRIVER\n";
my $build = dirname(dirname($driver));
my ($program, $qlm) = ("$build/quillometer", "$build/qlm");
my $dir = tempdir(CLEANUP => 1);
my $folder = "$dir/data/quillometer";

sub qlm {
    my ($now, @args) = @_;
    system($qlm, '--data', "$dir/data", '--now', $now, '--clock', '24', @args) == 0 or die "qlm @args failed\n";
}

sub screens {
    my ($name, $script) = @_;
    open my $out, '>', "$dir/$name.script" or die;
    print $out $script;
    close $out;
    system("$program --data $dir/data --now '2027-01-04 12:00' --clock 24 --headless $dir/$name.script "
           . ">$dir/$name.out 2>&1") == 0
        or die "the program failed in $name: " . `cat $dir/$name.out`;
}

# The records of a database: [start, account ID] for the log, [ID, name]
# for the accounts.
sub log_records {
    my $pdb = Palm::PDB->new;
    $pdb->Load("$folder/Quillometer_History.PDB");
    return map { [unpack('NN', $_->{data})] } @{ $pdb->{records} };
}
sub accounts {
    my $pdb = Palm::PDB->new;
    $pdb->Load("$folder/Quillometer_Accounts.PDB");
    return map { [unpack('N', substr($_->{data}, 32, 4)), unpack('Z32', $_->{data})] } @{ $pdb->{records} };
}

qlm('2027-01-04 08:00', 'account', 'add', 'Alpha');
qlm('2027-01-04 08:00', 'account', 'add', 'Bravo');
my $minute = 0;
for my $name (qw(Alpha Bravo Alpha Bravo Alpha)) {
    qlm(sprintf('2027-01-04 09:%02d', $minute), 'tap', $name);
    $minute += 10;
}
my @accounts = accounts();
is(scalar @accounts, 2, 'two accounts to begin with');
my %id = map { $_->[1] => $_->[0] } @accounts;
my @before = log_records();
is(scalar @before, 5, 'five log records to begin with');

# Save, then on the screens: Accounts, Alpha by type-ahead, Del, remap to
# Bravo in the popup, Remap, confirm, OK.
screens('delete', join('', map { "$_\n" }
    'wait 300', 'key Apps', 'key Down', 'key Down', 'key Down', 'key Down', 'key Enter', 'wait 100', 'key Enter',
    'tap @Conf', 'wait 100', 'expect-form ACfg', 'type a', 'tap @RemA', 'wait 100', 'expect-form aUse',
    'tap @TAcc', 'wait 100', 'key Down', 'key Enter', 'wait 100', 'tap @RMap', 'wait 100', 'key Enter',
    'wait 100', 'expect-form ACfg', 'tap @OKAY', 'wait 100', 'expect-form Main'));
my @after = log_records();
is(scalar @after, scalar @before, 'the remap keeps every log record');
for my $i (0 .. $#before) {
    my $want = $before[$i][1] == $id{Alpha} ? $id{Bravo} : $before[$i][1];
    is($after[$i][0], $before[$i][0], "record $i keeps its start");
    is($after[$i][1], $want, "record $i is Bravo's or as it was");
}
is_deeply([map { $_->[1] } accounts()], ['Bravo'], 'only Bravo is an account');

# Undo brings the databases of the backup back: Alpha and its entries.
screens('undo', join('', map { "$_\n" }
    'wait 300', 'key Apps', 'key Down', 'key Down', 'key Down', 'key Enter', 'wait 100', 'key Enter'));
is_deeply([log_records()], \@before, 'Undo brings every log record back as it was');
is_deeply([sort map { $_->[1] } accounts()], ['Alpha', 'Bravo'], 'Undo brings Alpha back');

done_testing();

#!/usr/bin/perl
# A database written by Perl's Palm::PDB (with an application-info and a
# sort-info block, unique IDs, categories and attribute bits) is read by
# our database layer (pdb_driver dump) as Palm::PDB wrote it, then changed
# by it (insert, resize, delete, move, attributes, sort) and read back by
# Palm::PDB with every record where the same changes put it.
#
# Usage: perl pdb_changed_by_us.pl PDB_DRIVER
use strict;
use warnings;
use File::Temp qw(tempdir);
use Palm::PDB;
use Palm::Raw;
use Test::More;

my $driver = shift or die "usage: $0 PDB_DRIVER\n";
my $dir = tempdir(CLEANUP => 1);
use constant EPOCH_1904 => 2082844800;

sub driver {
    my @command = ($driver, '--data', "$dir/data", '--documents', "$dir/documents", @_);
    open my $out, '-|', @command or die "cannot run pdb_driver\n";
    my @lines = <$out>;
    close $out or die "pdb_driver @_[0 .. 1] failed\n";
    return @lines;
}

srand(1234);
sub bytes_of { my $n = shift; return join '', map { chr(int(rand(256))) } 1 .. $n }
sub hex_of { my $bytes = shift; return length $bytes ? unpack('H*', $bytes) : '-' }

# Records as the file holds them: bytes, attribute byte, unique ID.
my @model;
my @sizes = (5, 0, 40, 7, 1, 12, 33000, 3, 9, 2, 64, 6, 1, 0, 18, 5, 11, 4, 30, 2, 8, 16, 1, 7, 3);
for my $i (0 .. $#sizes) {
    my $data = bytes_of($sizes[$i]);
    substr($data, 0, 1) = chr($i % 5) if length $data;  # few keys: ties for the sort
    push @model, { data => $data, byte => ($i % 16) | ($i % 3 == 0 ? 0x40 : 0) | ($i % 4 == 1 ? 0x10 : 0),
                   id => 0x1000 + $i };
}

my $pdb = Palm::Raw->new;
$pdb->{name} = 'Written by Perl';
$pdb->{type} = 'Hist';
$pdb->{creator} = 'Qlmr';
$pdb->{version} = 7;
$pdb->{attributes}{Backup} = 1;
$pdb->{attributes}{Hidden} = 1;
$pdb->{appinfo} = 'APPLICATION-INFO' x 3;
$pdb->{sort} = 'SORT';
for my $r (@model) {
    $pdb->append_Record({ data => $r->{data}, id => $r->{id}, category => $r->{byte} & 0x0F,
                          attributes => { Dirty => ($r->{byte} & 0x40 ? 1 : 0),
                                          Secret => ($r->{byte} & 0x10 ? 1 : 0) } });
}
$pdb->{ctime} = 0x40000000 - EPOCH_1904;
$pdb->{mtime} = 0x40000001 - EPOCH_1904;
$pdb->{baktime} = 0x40000002 - EPOCH_1904;
my $path = "$dir/Changed.pdb";
$pdb->Write($path) or die "Palm::PDB cannot write $path\n";

# Our reading of what Palm::PDB wrote.
my @dump = driver('dump', $path);
my %header = map { /^(\w+) (\S+)$/ ? ($1, $2) : () } grep { !/^record / } @dump;
is(pack('H*', $header{name}), 'Written by Perl', 'we read the name');
is($header{attributes}, 0x0002 | 0x0040, 'we read backup and hidden as the library flags');
is($header{version}, 7, 'we read the version');
is($header{created}, 0x40000000, 'we read the creation date');
is($header{modified}, 0x40000001, 'we read the modification date');
is($header{backedup}, 0x40000002, 'we read the backup date');
is("$header{type}$header{creator}", 'HistQlmr', 'we read type and creator');
my @read = map { [ /^record (\d+) (\d+) (\S+)$/ ] } grep { /^record / } @dump;
is(scalar @read, scalar @model, 'we read every record');
for my $i (0 .. $#model) {
    my $flags = ($model[$i]{byte} & 0x40 ? 4 : 0) | ($model[$i]{byte} & 0x10 ? 2 : 0);
    is_deeply($read[$i], [ $flags, $model[$i]{byte} & 0x0F, hex_of($model[$i]{data}) ], "we read record $i");
}

# The changes, made by us and by the model.
my @operations = (
    [ insert => 3, bytes_of(12) ],
    [ insert => 0, '' ],
    [ insert => scalar(@model) + 2, bytes_of(40000) ],
    [ resize => 5, 50 ], [ resize => 2, 1 ], [ resize => scalar(@model) + 2, 40100 ], [ resize => 7, 0 ],
    [ delete => 4, 2 ],
    [ move => 1, 6, 2 ], [ move => 8, 2, 3 ], [ move => 0, 20, 4 ],
    [ attr => 0, 5, 9 ], [ attr => 3, 0, 15 ],
    [ sort => ],
);
my @arguments;
for my $operation (@operations) {
    my ($what, @values) = @$operation;
    if ($what eq 'insert') {
        my ($index, $data) = @values;
        splice @model, $index, 0, { data => $data, byte => 0, id => 0 };
        push @arguments, $what, $index, hex_of($data);
    } elsif ($what eq 'resize') {
        my ($index, $size) = @values;
        my $record = $model[$index];
        my $tail = $size > length $record->{data} ? bytes_of($size - length $record->{data}) : '';
        $record->{data} = substr($record->{data} . $tail, 0, $size);
        push @arguments, $what, $index, $size, hex_of($tail);
    } elsif ($what eq 'delete') {
        my ($index, $count) = @values;
        splice @model, $index, $count;
        push @arguments, $what, $index, $count;
    } elsif ($what eq 'move') {
        my ($from, $to, $count) = @values;
        my @run = splice @model, $from, $count;
        splice @model, $to, 0, @run;
        push @arguments, $what, $from, $to, $count;
    } elsif ($what eq 'attr') {
        my ($index, $flags, $category) = @values;
        my $bits = ($flags & 1 ? 0x80 : 0) | ($flags & 2 ? 0x10 : 0) | ($flags & 4 ? 0x40 : 0);
        $model[$index]{byte} = ($model[$index]{byte} & 0x20) | $bits | $category;
        push @arguments, $what, $index, $flags, $category;
    } else {
        my $key = sub { length $_[0]{data} ? ord($_[0]{data}) : -1 };
        use sort 'stable';
        @model = sort { $key->($a) <=> $key->($b) } @model;
        push @arguments, $what;
    }
}
driver('modify', $path, @arguments);

my $after = Palm::PDB->new;
ok(eval { $after->Load($path); 1 }, 'Palm::PDB loads the changed database') or diag($@);
is($after->{name}, 'Written by Perl', 'the name stays');
is($after->{version}, 7, 'the version stays');
ok($after->{attributes}{Backup} && $after->{attributes}{Hidden} && !$after->{attributes}{ReadOnly},
   'the header attributes stay');
is($after->{ctime} + EPOCH_1904, 0x40000000, 'the creation date stays');
is($after->{uniqueIDseed}, $pdb->{uniqueIDseed}, 'the unique-ID seed stays');
is($after->{appinfo}, 'APPLICATION-INFO' x 3, 'the application-info block moves with the list');
is($after->{sort}, 'SORT', 'the sort-info block moves with the list');
my @records = @{ $after->{records} };
is(scalar @records, scalar @model, 'record count');
for my $i (0 .. $#model) {
    my ($want, $got) = ($model[$i], $records[$i]);
    ok($got->{data} eq $want->{data}, "record $i bytes (" . length($want->{data}) . ')');
    is($got->{id}, $want->{id}, "record $i unique ID");
    for my $bit ([0x80, 'Delete'], [0x40, 'Dirty'], [0x20, 'Busy'], [0x10, 'Secret']) {
        is($got->{attributes}{ $bit->[1] } ? 1 : 0, $want->{byte} & $bit->[0] ? 1 : 0, "record $i $bit->[1]");
    }
    if ($want->{byte} & 0xA0) {
        is($got->{attributes}{archive} ? 1 : 0, $want->{byte} & 0x08 ? 1 : 0, "record $i archive bit");
    } else {
        is($got->{category}, $want->{byte} & 0x0F, "record $i category");
    }
}

done_testing();

#!/usr/bin/perl
# A database written whole by our database layer from runs of the records
# of two databases that Perl's Palm::PDB wrote (pdb_driver splice) reads
# back with Palm::PDB: the model's header, application-info and sort-info
# blocks, every record's bytes in run order, the model's records with their
# attribute bits and unique IDs, the other database's records with no
# unique ID and no busy bit, or with those of the model record they replace.
#
# Usage: perl pdb_spliced_by_us.pl PDB_DRIVER
use strict;
use warnings;
use File::Temp qw(tempdir);
use Palm::PDB;
use Palm::Raw;
use Test::More;

my $driver = shift or die "usage: $0 PDB_DRIVER\n";
my $dir = tempdir(CLEANUP => 1);

srand(2027);
sub bytes_of { my $n = shift; return join '', map { chr(int(rand(256))) } 1 .. $n }

# The attribute byte of a record as Palm::PDB gives it apart.
sub byte_of {
    my $r = shift;
    my $a = $r->{attributes};
    my $low = defined $r->{category} ? $r->{category} : ($a->{archive} ? 0x08 : 0);
    return ($a->{Dirty} ? 0x40 : 0) | ($a->{Busy} ? 0x20 : 0) | ($a->{Secret} ? 0x10 : 0) | $low;
}

sub database {
    my ($name, $id_base, @sizes) = @_;
    my $pdb = Palm::Raw->new;
    $pdb->{name} = $name;
    $pdb->{type} = 'Hist';
    $pdb->{creator} = 'Qlmr';
    $pdb->{attributes}{Backup} = 1;
    my @records;
    for my $i (0 .. $#sizes) {
        my $busy = $i % 3 == 1;
        my $r = { data => bytes_of($sizes[$i]), id => $id_base + $i,
                  byte => ($busy ? 0x20 | ($i % 2 ? 0x08 : 0) : $i % 16) | ($i % 4 == 0 ? 0x40 : 0) };
        push @records, $r;
        # Palm::PDB writes the low bits of a busy record only as its archive bit.
        my %attributes = (Dirty => ($r->{byte} & 0x40 ? 1 : 0), deleted => ($busy ? 1 : 0));
        $attributes{archive} = 1 if $busy && $r->{byte} & 0x08;
        $pdb->append_Record({ data => $r->{data}, id => $r->{id}, attributes => \%attributes,
                              ($busy ? () : (category => $r->{byte} & 0x0F)) });
    }
    return ($pdb, @records);
}

my ($model_pdb, @model) = database('Spliced model', 0x2000, 4, 2, 9, 300, 1, 17, 6);
$model_pdb->{appinfo} = 'APPLICATION-INFO' x 2;
$model_pdb->{sort} = 'SORT-INFO';
$model_pdb->Write("$dir/Model.pdb") or die "Palm::PDB cannot write the model\n";
my ($source_pdb, @source) = database('Spliced source', 0x5000, 12, 3, 1, 40000, 5);
$source_pdb->Write("$dir/Source.pdb") or die "Palm::PDB cannot write the source\n";

sub foreign { my $r = shift; return { %$r, id => 0, byte => $r->{byte} & ~0x20 } }
sub in_place_of {
    my ($r, $old) = @_;
    return { %$r, id => $old->{id}, byte => ($r->{byte} & ~0x20) | ($old->{byte} & 0x20) };
}

my @cases = (
    [ 'the model whole', [ 'model:0:7' ], [ @model ] ],
    [ 'no records', [], [] ],
    [ 'source records between the model\'s', [ 'model:0:2', 'source:1:3', 'model:2:5' ],
      [ @model[0, 1], (map { foreign($_) } @source[1 .. 3]), @model[2 .. 6] ] ],
    [ 'source records in the model\'s places', [ 'model:0:1', 'source:0:1:1', 'model:2:2', 'source:4:1:4', 'model:5:2' ],
      [ $model[0], in_place_of($source[0], $model[1]), @model[2, 3], in_place_of($source[4], $model[4]),
        @model[5, 6] ] ],
    [ 'fewer records than the model', [ 'source:3:1:6', 'model:1:1' ],
      [ in_place_of($source[3], $model[6]), $model[1] ] ],
);
for my $case (@cases) {
    my ($label, $runs, $expected) = @$case;
    my $path = "$dir/Out.pdb";
    system($driver, '--data', "$dir/data", '--documents', "$dir/documents", 'splice', $path, "$dir/Model.pdb",
           "$dir/Source.pdb", @$runs) == 0 or die "pdb_driver splice failed for $label\n";
    my $pdb = Palm::PDB->new;
    ok(eval { $pdb->Load($path); 1 }, "$label: Palm::PDB loads it") or diag($@);
    is($pdb->{name}, 'Spliced model', "$label: the model's name");
    is("$pdb->{type}$pdb->{creator}", 'HistQlmr', "$label: the model's type and creator");
    ok($pdb->{attributes}{Backup}, "$label: the model's attributes");
    is($pdb->{appinfo}, $model_pdb->{appinfo}, "$label: the application-info block");
    is($pdb->{sort}, $model_pdb->{sort}, "$label: the sort-info block");
    my @records = @{ $pdb->{records} || [] };
    is(scalar @records, scalar @$expected, "$label: the number of records");
    for my $i (0 .. $#$expected) {
        my $r = $records[$i];
        is_deeply([ $r->{data}, byte_of($r), $r->{id} ], [ @{ $expected->[$i] }{qw(data byte id)} ],
                  "$label: record $i");
    }
}

done_testing();

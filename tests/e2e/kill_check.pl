#!/usr/bin/perl
# Reads every database below a folder with Perl's Palm::PDB, for the kill
# test (tests/tools/crashdriver): the record list must describe the file
# (count, offsets rising inside it), a log ("History" in its name) must be
# in ascending order of start time, an account database ("Accounts") in
# order of name, ASCII letters without regard to their case. Prints one line
# per file: "OK<tab>path<tab>digest", the digest the driver's own reader
# computes (CRC-32 of the name and its NUL, type, creator, record count,
# then each record's size and bytes), or "FAULT<tab>path<tab>what is wrong".
#
# Usage: perl kill_check.pl FOLDER
use strict;
use warnings;
use Compress::Zlib qw(crc32);
use File::Find;
use Palm::PDB;
use Palm::Raw;

my $root = shift or die "usage: $0 FOLDER\n";

# The record list as the file holds it, independently of Palm::PDB's
# reading: the count, and every offset after the list, not before the one
# ahead of it and inside the file.
sub list_fault {
    my ($bytes) = @_;
    return "shorter than a header" if length($bytes) < 78;
    my $count = unpack('n', substr($bytes, 76, 2));
    my $list_end = 78 + 8 * $count;
    return "the record list of $count entries does not fit" if $list_end > length($bytes);
    my $previous = $list_end;
    for my $i (0 .. $count - 1) {
        my $offset = unpack('N', substr($bytes, 78 + 8 * $i, 4));
        return "record $i at $offset, inside the header or the list" if $offset < $list_end;
        return "record $i at $offset, before the record ahead of it" if $offset < $previous;
        return "record $i at $offset, past the end" if $offset > length($bytes);
        $previous = $offset;
    }
    return '';
}

sub order_fault {
    my ($path, $records) = @_;
    my $name = (split m{/}, $path)[-1];
    for my $i (1 .. $#$records) {
        my ($a, $b) = ($records->[$i - 1]{data}, $records->[$i]{data});
        if ($name =~ /History/) {
            my ($x, $y) = map { length($_) >= 4 ? unpack('N', $_) : 0 } ($a, $b);
            return "record $i starts at $y, before $x" if $y < $x;
        } elsif ($name =~ /Accounts/) {
            my ($x, $y) = map { my $n = unpack('Z32', $_); $n =~ tr/A-Z/a-z/; $n } ($a, $b);
            return "account $i '$y' after '$x'" if ($x cmp $y) > 0;
        }
    }
    return '';
}

sub check {
    my ($path) = @_;
    open my $in, '<:raw', $path or return "cannot be read";
    my $bytes = do { local $/; <$in> };
    close $in;
    my $fault = list_fault($bytes);
    return $fault if $fault;
    my $pdb = Palm::PDB->new;
    my $loaded = eval { local *STDERR; open STDERR, '>', '/dev/null'; $pdb->Load($path) };
    return "Palm::PDB cannot load it: " . ($@ || 'no reason') if !$loaded;
    my @records = @{$pdb->{records} // []};
    my $count = unpack('n', substr($bytes, 76, 2));
    return "Palm::PDB reads " . scalar(@records) . " records of $count" if @records != $count;
    $fault = order_fault($path, \@records);
    return "not sorted: $fault" if $fault;
    my $digest = crc32($pdb->{name} . "\0" . $pdb->{type} . $pdb->{creator} . pack('n', $count));
    $digest = crc32(pack('N', length $_->{data}) . $_->{data}, $digest) for @records;
    return sprintf("%08x", $digest), 1;
}

my @files;
find({ wanted => sub { push @files, $File::Find::name if -f $_ }, no_chdir => 1 }, $root);
for my $file (sort @files) {
    (my $path = $file) =~ s{^\Q$root\E/}{};
    my ($result, $sound) = check($file);
    print $sound ? "OK\t$path\t$result\n" : "FAULT\t$path\t$result\n";
}

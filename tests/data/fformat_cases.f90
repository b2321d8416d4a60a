! Generator of fformat_cases.txt: the reference texts of the layout interpreter tests,
! produced by the Fortran run time of this machine (gfortran). Not part of the build.
!   gfortran -o /tmp/fformat_cases tests/data/fformat_cases.f90 && /tmp/fformat_cases > tests/data/fformat_cases.txt
! Blocks of the output file:
!   @O layout | values      output of the values with the layout; the records follow, one a line
!   @L | values             free-format (list-directed) output; the record follows
!   @I layout | [record] | kinds   input of the record; the line after is "ERR" or the values
!   @F kind | [text]        free-format input of one value; the line after is "ERR" or the value
! Values: i:integer  r:single  d:double  a:text, separated by ";".
program fformat_cases
  implicit none
  real :: z, rinf, rnan
  integer :: k
  character(len=80) :: f
  z = 0.0
  rinf = 1.0 / z
  rnan = z / z

  ! ---- I
  call o_i('(I5)', 42); call o_i('(I5)', -42); call o_i('(I5)', 0); call o_i('(I2)', 0)
  call o_i('(I3)', -100); call o_i('(I3)', 999); call o_i('(I3)', -99); call o_i('(I3.3)', 5)
  call o_i('(I5.3)', -5); call o_i('(I3.0)', 0); call o_i('(I0)', -42); call o_i('(I0)', 0)
  call o_i('(I5)', 2147483647); call o_i('(I11)', -2147483647 - 1); call o_i('(I4.4)', 12345)
  ! ---- F
  call o_r('(F5.2)', 0.125); call o_r('(F5.2)', 0.375); call o_r('(F5.2)', 0.625)
  call o_r('(F3.0)', 2.5); call o_r('(F3.0)', 3.5); call o_r('(F2.0)', 0.4); call o_r('(F1.0)', 0.4)
  call o_r('(F2.0)', -0.4); call o_r('(F3.0)', -0.4); call o_r('(F4.1)', 0.25); call o_r('(F4.1)', -0.05)
  call o_r('(F6.3)', -0.0001); call o_r('(F5.3)', -0.0001); call o_r('(F6.2)', -0.0)
  call o_r('(F5.3)', 0.5); call o_r('(F4.3)', 0.5); call o_r('(F4.3)', -0.5); call o_r('(F5.3)', -0.5)
  call o_r('(F6.2)', 99.995); call o_d('(F6.2)', 99.995d0); call o_r('(F5.2)', 99.995)
  call o_r('(F10.3)', 1e30); call o_d('(F9.3)', 12345.678d0); call o_d('(F9.3)', 123456.78d0)
  call o_d('(F12.6)', 3.141592653589793d0); call o_r('(F20.15)', 0.1); call o_d('(F20.15)', 0.1d0)
  call o_d('(F9.3)', 2.0005d0); call o_d('(F9.3)', 2.0015d0); call o_r('(F7.1)', 1e6)
  call o_r('(F0.3)', 2.5); call o_r('(F0.3)', 0.5); call o_r('(F0.3)', -0.5); call o_r('(F0.0)', 0.4)
  call o_d('(F25.5)', 1d20); call o_d('(F8.3)', -1d-9)
  call o_r('(F10.3)', rinf); call o_r('(F10.3)', -rinf); call o_r('(F4.3)', rinf)
  call o_r('(F3.3)', -rinf); call o_r('(F2.3)', rinf); call o_r('(F10.3)', rnan)
  ! ---- E, ES, D
  call o_r('(E10.3)', 0.0); call o_r('(E10.3)', -0.0); call o_r('(E9.3)', 1e10); call o_r('(E8.3)', 1e10)
  call o_d('(E12.3)', 1d100); call o_d('(E12.3)', 1d-100); call o_d('(E22.16)', 3.141592653589793d0)
  call o_d('(E22.16)', 1d-300); call o_d('(E22.16)', 1d300); call o_r('(E22.16)', 3.14159265)
  call o_d('(E22.16)', 0d0); call o_r('(E10.3E3)', 1e10); call o_r('(E10.3E1)', 1e10)
  call o_r('(E12.4)', 0.99995); call o_d('(E12.4)', 0.99995d0); call o_r('(E11.4)', -1.5)
  call o_r('(E10.4)', -0.5); call o_r('(E9.4)', -0.5); call o_d('(E12.3)', 0.9995d0)
  call o_d('(E12.3)', 0.99951d0); call o_d('(E12.3)', 2.5d-310); call o_r('(E12.5)', -rinf)
  call o_r('(ES12.3)', 12345.0); call o_d('(ES12.3)', -0.00012345d0); call o_d('(D12.4)', 1.5d0)
  call o_r('(E10.3)', 2.5e-5); call o_d('(E10.2)', 0.125d0)
  ! ---- G
  call o_r('(G10.4)', 0.0); call o_r('(G10.4)', -0.0); call o_r('(G10.4)', 1e-5)
  call o_r('(G10.4)', 0.09999); call o_r('(G10.4)', 0.099999); call o_r('(G10.4)', 0.09995)
  call o_r('(G10.4)', 0.1); call o_d('(G10.4)', 0.1d0); call o_r('(G10.4)', 1.0); call o_r('(G10.4)', 9.9995)
  call o_r('(G10.4)', 9999.4); call o_r('(G10.4)', 9999.5); call o_r('(G10.4)', 99999.0)
  call o_r('(G10.4)', 1234.5); call o_r('(G10.4)', 1235.5); call o_r('(G10.4)', -0.5)
  call o_r('(G10.4)', 123.45); call o_r('(G6.4)', 1.0); call o_r('(G9.4)', 1.0)
  call o_d('(G12.5)', 1d100); call o_r('(G10.3)', 12345.0); call o_i('(G10.4)', 42)
  call o_d('(G15.7)', 3.141592653589793d0); call o_r('(G12.4E3)', 1e-5); call o_r('(G12.4E3)', 12.5)
  call o_r('(G10.4)', rinf); call o_d('(G10.4)', 1d-5)
  ! ---- A
  call o_a('(A)', 'abc'); call o_a('(A3)', 'abcdef'); call o_a('(A6,"|")', 'ab'); call o_a('(A3)', 'abc')
  f = '(2A4)'; call hdr(f, 'a:ab;a:cdefg'); write(*,f) 'ab', 'cdefg'
  f = '(A,A)'; call hdr(f, 'a:x ;a: y'); write(*,f) 'x ', ' y'
  ! ---- X and /
  f = '(I2,3X,I2)'; call hdr(f, 'i:1;i:2'); write(*,f) 1, 2
  call o_i('(I2,3X,I2)', 1); call o_i('(I2,3X)', 1); call o_i('(I2,3X,"a",I2)', 1)
  call o_a('(3X,A)', 'x'); call o_a('(/,A)', 'x'); call o_i('(I2,/)', 1); call o_i('(I2,/,I2)', 1)
  f = '(I2,/,I2)'; call hdr(f, 'i:1;i:2'); write(*,f) 1, 2
  f = '(A,2/,A)'; call hdr(f, 'a:a;a:b'); write(*,f) 'a', 'b'
  f = '(3X,A,F9.4,/)'; call hdr(f, 'a:xy;r:1.5'); write(*,f) 'xy', 1.5
  f = '(A,/)'; call hdr(f, 'a:xy'); write(*,f) 'xy'
  ! ---- repeats, groups, reversion, literals, colon
  f = '(3I3)'; call hdr(f, 'i:1;i:2;i:3'); write(*,f) 1, 2, 3
  f = '(3I3)'; call hdr(f, 'i:1;i:2;i:3;i:4;i:5'); write(*,f) 1, 2, 3, 4, 5
  f = '(2(I2,"x"))'; call hdr(f, 'i:1;i:2;i:3'); write(*,f) 1, 2, 3
  f = '(3(I2,1X))'; call hdr(f, 'i:1;i:2'); write(*,f) 1, 2
  f = '("[",2(I2,1X),"]")'; call hdr(f, 'i:1;i:2;i:3'); write(*,f) 1, 2, 3
  f = '(F5.1,2(I2,"x",I1))'; call hdr(f, 'r:1.0;i:2;i:3;i:4;i:5;i:6;i:7'); write(*,f) 1.0, 2, 3, 4, 5, 6, 7
  f = '(2(2(I1),"|"))'; call hdr(f, 'i:1;i:2;i:3;i:4;i:5'); write(*,f) 1, 2, 3, 4, 5
  f = '(I2,3(1X,8I4))'; call hdr(f, 'i:7;i:1;i:2;i:3'); write(*,f) 7, 1, 2, 3
  f = '(2(A,F8.3))'; call hdr(f, 'a:u=;r:1.25;a:v=;d:-2.5'); write(*,f) 'u=', 1.25, 'v=', -2.5d0
  f = '(A,"q""q",'' s''''s'')'; call hdr(f, 'a:z'); write(*,f) 'z'
  f = '(A,I3,"lit",I3,"x")'; call hdr(f, 'a:a;i:1'); write(*,f) 'a', 1
  f = '("only",2X,"this")'; call hdr(f, ''); write(*,f)
  f = '(A,I1,A)'; call hdr(f, 'a:x;i:5;a:y'); write(*,f) 'x', 5, 'y'
  f = '("a",I2,:,"b")'; call hdr(f, 'i:1'); write(*,f) 1
  f = '(A,E22.16,F9.3,A)'; call hdr(f, 'a:T=;d:3.141592653589793;r:1.5;a: end')
  write(*,f) 'T=', 3.141592653589793d0, 1.5, ' end'
  f = '(8X,A,5F10.6,/,15X,5F10.6)'
  call hdr(f, 'a:  A(I)=;r:0.5;r:-0.25;r:1.0;r:2.0;r:3.0;r:4.0;r:5.5')
  write(*,f) '  A(I)=', 0.5, -0.25, 1.0, 2.0, 3.0, 4.0, 5.5
  f = '(9X,I4,2X,I3.3,4X,I2.2,3X,I2.2,2X,3(1X,I2.2))'
  call hdr(f, 'i:2005;i:74;i:3;i:15;i:12;i:4;i:5'); write(*,f) 2005, 74, 3, 15, 12, 4, 5
  f = '(3X,A18,I3,A7,2(I2,A1),I2)'
  call hdr(f, 'a:DAY OF YEAR:;i:74;a: TIME ;i:12;a::;i:34;a::;i:56'); write(*,f) 'DAY OF YEAR:', 74, ' TIME ', 12, ':', 34, ':', 56

  ! ---- free-format output
  call hl('i:42'); write(*,*) 42
  call hl('a:a;a:b'); write(*,*) 'a', 'b'
  call hl('i:1;a:a;i:2'); write(*,*) 1, 'a', 2
  call hl('a:x;r:1.0;a:y'); write(*,*) 'x', 1.0, 'y'
  call hl('r:-1.0;d:-1.0;r:0.1;r:1e9;r:0.09999999;r:123456789.0'); write(*,*) -1.0, -1d0, 0.1, 1e9, 0.09999999, 123456789.
  call hl('d:1e300;d:1e-300;r:-0.0;r:1e38;d:1e16;d:1e15;d:0.0'); write(*,*) 1d300, 1d-300, -0.0, 1e38, 1d16, 1d15, 0d0
  call hl('i:-2147483648;r:1e-5;r:-25.5;d:0.3333333333333333'); write(*,*) -2147483647-1, 1e-5, -25.5, 1d0/3d0
  call hl('a: FSTART>=FEND:;r:1.25;a:>=;r:0.75'); write(*,*) ' FSTART>=FEND:', 1.25, '>=', 0.75

  ! ---- input
  call i_i('(I5)', '   42'); call i_i('(I5)', '  -42'); call i_i('(I5)', ' 4 2 '); call i_i('(I5)', '     ')
  call i_i('(I5)', '+7'); call i_i('(I5)', '4a'); call i_i('(I5)', ''); call i_i('(I5)', '  4.2')
  call i_i('(I3)', '12345'); call i_i('(2X,I3)', 'ab123'); call i_i('(I5)', '  - 7')
  call i_r('(F9.3)', '      125'); call i_r('(F9.3)', '   12.5  '); call i_r('(F9.3)', ' 1.0E+03 ')
  call i_r('(F9.3)', '  1.0+3'); call i_r('(F9.3)', '1.0D2'); call i_r('(F9.3)', '1.0e-2'); call i_r('(F9.3)', '1.0-2')
  call i_r('(F9.3)', '  -125'); call i_r('(F9.3)', '         '); call i_r('(F9.3)', '12a'); call i_r('(F9.3)', ' 1 2 5')
  call i_r('(F9.3)', '.5'); call i_r('(F9.3)', '1.5 E 2'); call i_r('(F9.3)', '12E1'); call i_r('(F9.3)', '1,5')
  call i_r('(F9.3)', '1.2.3'); call i_r('(F5.0)', '  125'); call i_r('(E12.4)', '   12345'); call i_r('(E12.4)', ' 1.2345E+01')
  call i_r('(G10.2)', '      1234'); call i_r('(D10.3)', '1234'); call i_r('(2X,F4.1)', 'ab12.5')
  call i_r('(F9.3)', '0.1'); call i_d('(F20.0)', '0.1')
  call i_d('(F9.3)', '      125'); call i_d('(E25.17)', ' 3.14159265358979312E+00')
  call i_r('(F9.3)', '-'); call i_r('(F9.3)', '.'); call i_r('(F9.3)', '1.0E'); call i_i('(I5)', '-')
  call i_r('(F9.3)', '-0.0'); call i_r('(F9.3)', '1.0e-50'); call i_d('(F9.3)', '   -1.0e2')
  call i_a('(A6)', 'abcdef'); call i_a('(A3)', 'abcdef'); call i_a('(A8)', 'abcdefgh'); call i_a('(A)', 'ab')
  call i_a('(2X,A)', 'abcdefgh')
  call i_n('(I4,2(1X,I2),2X,I3,1X,3(1X,I2),1X,I3)', '2005/03/15  074  12:34:56.789', 8)
  call i_n('(I4,2(1X,I2),2X,I3,1X,3(1X,I2),1X,I3)', '2005/03/15  074  12:34:5x.789', 8)
  call i_n('(I4,2(1X,I2),2X,I3,1X,3(1X,I2),1X,I3)', '2005/03/15  074', 8)
  call i_n('(3I2)', ' 1 2 3', 3); call i_n('(I2,3X,I2)', ' 1xyz 2', 2)
  ! ---- free-format input
  call f_i('  42'); call f_i('42,7'); call f_i('42/'); call f_i('-3 9'); call f_i('3.7'); call f_i('')
  call f_i('abc'); call f_i('+5'); call f_i('  '); call f_i('12x')
  call f_r('1.5e3'); call f_r('1.0d2'); call f_r(' 2.5,'); call f_r('+.5'); call f_r('abc'); call f_r('7')
  call f_r('0.1'); call f_r('-3.25 4'); call f_r(''); call f_r('1.0+3'); call f_r('1.5x')
  call f_d('0.1'); call f_d('-1e-300'); call f_d(' 6.02D23/')

contains

  subroutine hdr(fm, v)
    character(len=*), intent(in) :: fm, v
    write(*,'(4A)') '@O ', trim(fm), ' | ', v
  end subroutine

  subroutine hl(v)
    character(len=*), intent(in) :: v
    write(*,'(2A)') '@L | ', v
  end subroutine

  subroutine o_i(fm, x)
    character(len=*), intent(in) :: fm
    integer, intent(in) :: x
    character(len=24) :: t
    write(t,'(I0)') x
    call hdr(fm, 'i:'//trim(t))
    write(*,fm) x
  end subroutine

  subroutine o_r(fm, x)
    character(len=*), intent(in) :: fm
    real, intent(in) :: x
    character(len=24) :: t
    write(t,'(ES16.9E2)') x
    call hdr(fm, 'r:'//trim(adjustl(t)))
    write(*,fm) x
  end subroutine

  subroutine o_d(fm, x)
    character(len=*), intent(in) :: fm
    double precision, intent(in) :: x
    character(len=30) :: t
    write(t,'(ES25.17E3)') x
    call hdr(fm, 'd:'//trim(adjustl(t)))
    write(*,fm) x
  end subroutine

  subroutine o_a(fm, x)
    character(len=*), intent(in) :: fm, x
    call hdr(fm, 'a:'//x)
    write(*,fm) x
  end subroutine

  subroutine ihdr(fm, rec, kinds)
    character(len=*), intent(in) :: fm, rec, kinds
    write(*,'(6A)') '@I ', trim(fm), ' | [', rec, '] | ', kinds
  end subroutine

  subroutine i_i(fm, rec)
    character(len=*), intent(in) :: fm, rec
    integer :: x, ios
    call ihdr(fm, rec, 'i')
    read(rec, fm, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A,I0)') 'i:', x
    end if
  end subroutine

  subroutine i_n(fm, rec, n)
    character(len=*), intent(in) :: fm, rec
    integer, intent(in) :: n
    integer :: x(20), ios, j
    character(len=8) :: kinds
    kinds = repeat('i', n)
    call ihdr(fm, rec, trim(kinds))
    read(rec, fm, iostat=ios) (x(j), j = 1, n)
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(*(A,I0,:,";"))') ('i:', x(j), j = 1, n)
    end if
  end subroutine

  subroutine i_r(fm, rec)
    character(len=*), intent(in) :: fm, rec
    real :: x
    integer :: ios
    call ihdr(fm, rec, 'r')
    read(rec, fm, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A,ES16.9E2)') 'r:', x
    end if
  end subroutine

  subroutine i_d(fm, rec)
    character(len=*), intent(in) :: fm, rec
    double precision :: x
    integer :: ios
    call ihdr(fm, rec, 'd')
    read(rec, fm, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A,ES25.17E3)') 'd:', x
    end if
  end subroutine

  subroutine i_a(fm, rec)
    character(len=*), intent(in) :: fm, rec
    character(len=6) :: x
    integer :: ios
    call ihdr(fm, rec, 'a6')
    x = '######'
    read(rec, fm, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A)') 'a:'//x
    end if
  end subroutine

  subroutine f_i(text)
    character(len=*), intent(in) :: text
    integer :: x, ios
    write(*,'(3A)') '@F i | [', text, ']'
    read(text, *, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A,I0)') 'i:', x
    end if
  end subroutine

  subroutine f_r(text)
    character(len=*), intent(in) :: text
    real :: x
    integer :: ios
    write(*,'(3A)') '@F r | [', text, ']'
    read(text, *, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A,ES16.9E2)') 'r:', x
    end if
  end subroutine

  subroutine f_d(text)
    character(len=*), intent(in) :: text
    double precision :: x
    integer :: ios
    write(*,'(3A)') '@F d | [', text, ']'
    read(text, *, iostat=ios) x
    if (ios /= 0) then
      write(*,'(A)') 'ERR'
    else
      write(*,'(A,ES25.17E3)') 'd:', x
    end if
  end subroutine

end program

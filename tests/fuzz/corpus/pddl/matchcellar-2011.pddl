(define (domain matchcellar)
     (:requirements :typing :durative-actions) 
     (:types match fuse) 
     (:predicates  
          (handfree) 
          (unused ?match - match) 
          (mended ?fuse - fuse)
	  (light ?match - match))

     (:durative-action LIGHT_MATCH
          :parameters (?match - match)
          :duration (= ?duration 5)
          :condition (and
	       (at start (unused ?match)))
          :effect (and 
		(at start (not (unused ?match)))
		(at start (light ?match))
		(at end (not (light ?match)))))


     (:durative-action MEND_FUSE 
          :parameters (?fuse - fuse ?match - match) 
          :duration (= ?duration 2) 
          :condition (and  
               (at start (handfree))
	       (over all (light ?match)))
          :effect (and
               (at start (not (handfree)))
               (at end (mended ?fuse))
               (at end (handfree))))
)(define (problem pfile0)
 (:domain matchcellar)
 (:objects 
    match0 match1 match2 - match
    fuse0 fuse1 fuse2 fuse3 fuse4 fuse5 - fuse
)
 (:init 
  (handfree)
  (unused match0)
  (unused match1)
  (unused match2)
)
 (:goal
  (and
     (mended fuse0)
     (mended fuse1)
     (mended fuse2)
     (mended fuse3)
     (mended fuse4)
     (mended fuse5)
))
 (:metric minimize (total-time))
)
